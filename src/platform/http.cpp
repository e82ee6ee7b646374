/*
 * Finds a header by scanning the list in order, ignoring letter case; the returned pointer refers
 * into the response's own headers.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

const std::string* HttpResponse::Header(std::string_view name) const {
  auto same = [name](const std::string& h) {
    return h.size() == name.size() &&
           std::equal(h.begin(), h.end(), name.begin(), [](char a, char b) {
             // Plain char may be negative, which tolower does not accept, hence the casts.
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const auto& [key, value] : headers) {
    if (same(key)) return &value;
  }
  return nullptr;
}
