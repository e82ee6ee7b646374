// The online server's address as a player or a page gives it: "http://host:port" or
// "https://host:port", a trailing slash allowed. Every HttpClient of the game checks it here, so
// the desktop and the browser accept and refuse the same addresses.
#pragma once

#include <optional>
#include <string>

namespace net {

// The address without its trailing slash, or nothing with the reason in `error`.
std::optional<std::string> ServerAddress(const std::string& base_url, std::string* error);

}  // namespace net
