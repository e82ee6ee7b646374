/*
 * Accepts only http or https in lowercase, followed by a host part without a path, and returns the
 * two rejoined.
 */
#include "net/server_address.h"

namespace net {

std::optional<std::string> ServerAddress(const std::string& base_url, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  size_t scheme_end = base_url.find("://");
  if (scheme_end == std::string::npos) return fail("it must start with http:// or https://");
  std::string scheme = base_url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https") return fail("it must start with http:// or https://");
  std::string rest = base_url.substr(scheme_end + 3);
  // Only one slash is dropped: "host:80/" passes as "host:80", while "host:80//" keeps a slash and
  // is refused below.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty()) return fail("it names no host");
  if (rest.find('/') != std::string::npos) return fail("give the server's address without a path");
  return scheme + "://" + rest;
}

}  // namespace net
