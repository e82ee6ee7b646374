/*
 * Looks up request headers and query parameters and sets answer headers by linear scans, with
 * Param splitting the raw query before PercentDecode touches it, so that an escaped '&' or '='
 * stays part of its key or value.
 */
#include "http_message.h"

#include <strings.h>

namespace vs_server {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%') {
      // A digit past the end counts as bad, so "%4" fails, while "%41" gives 4 * 16 + 1 = 65, 'A'.
      int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

const std::string* HttpRequest::Header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return &value;
  return nullptr;
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    size_t eq = pair.find('=');
    auto key = PercentDecode(pair.substr(0, eq), true);
    // A key with a bad escape is skipped and the search goes on.
    if (!key || *key != name) continue;
    if (eq == std::string_view::npos) return std::string();
    // The first match decides: a bad escape in its value gives nullopt, just as an absent
    // parameter does.
    return PercentDecode(pair.substr(eq + 1), true);
  }
  return std::nullopt;
}

void HttpResponse::SetHeader(std::string name, std::string value) {
  for (auto& [existing, old_value] : headers) {
    if (strcasecmp(existing.c_str(), name.c_str()) == 0) {
      // The header keeps its place and its earlier spelling; only the value changes.
      old_value = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace vs_server
