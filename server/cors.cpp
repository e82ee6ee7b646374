#include "cors.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vs_server {

namespace {

// The request headers the game sends and the answer headers it reads (Content-Type is always
// readable, and always sendable for the simple types).
constexpr const char* kRequestHeaders = "Authorization, Content-Type, If-Match";
constexpr const char* kExposedHeaders = "ETag, Retry-After";
// Chromium keeps a preflight's answer at most two hours; asking for more changes nothing there.
constexpr const char* kMaxAgeSeconds = "7200";

bool Host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool Valid_host(const std::string& host) {
  if (host.empty()) return false;
  if (host.front() == '[') {  // an IPv6 literal
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), Host_char);
}

}  // namespace

bool Cors_policy::Allows(const std::string& origin) const {
  return !origin.empty() && std::find(Origins.begin(), Origins.end(), origin) != Origins.end();
}

bool Parse_origin(const std::string& text, std::string& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "--allow-origin " + text + ": " + why;
    return false;
  };
  if (text == "*" || text == "null")
    return fail("name each origin exactly, such as http://127.0.0.1:8080");
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  size_t scheme_end = lower.find("://");
  std::string scheme = scheme_end == std::string::npos ? "" : lower.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https")
    return fail("an origin starts with http:// or https://");
  std::string rest = lower.substr(scheme_end + 3);
  if (rest.find_first_of("/?#") != std::string::npos)
    return fail("an origin has no path, query or trailing slash, such as http://127.0.0.1:8080");
  if (rest.find('@') != std::string::npos) return fail("an origin has no user name");
  std::string host = rest, port;
  size_t colon = rest.rfind(':');
  // The last colon starts a port unless it is inside an IPv6 literal's brackets.
  bool has_port = colon != std::string::npos && rest.find(']', colon) == std::string::npos;
  if (has_port) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (!Valid_host(host)) return fail("it names no valid host");
  if (has_port) {
    int number = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || number < 1 ||
        number > 65535)
      return fail("the port must be a whole number from 1 to 65535");
    // Browsers leave the scheme's own port out of the Origin they send.
    bool default_port = (scheme == "http" && number == 80) || (scheme == "https" && number == 443);
    port = default_port ? "" : std::to_string(number);
  }
  out = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  return true;
}

void Add_cors_headers(const Cors_policy& policy, const httplib::Request& req,
                      httplib::Response& res) {
  if (policy.Origins.empty()) return;
  // The answer differs by Origin, so a shared cache must not hand one origin's copy to another.
  res.set_header("Vary", "Origin");
  std::string origin = req.get_header_value("Origin");
  if (!policy.Allows(origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Expose-Headers", kExposedHeaders);
}

void Answer_preflight(const Cors_policy& policy, const httplib::Request& req,
                      httplib::Response& res, const std::string& methods) {
  res.status = 204;
  res.set_header("Allow", methods + ", OPTIONS");
  if (!policy.Allows(req.get_header_value("Origin")) ||
      !req.has_header("Access-Control-Request-Method"))
    return;
  res.set_header("Access-Control-Allow-Methods", methods);
  res.set_header("Access-Control-Allow-Headers", kRequestHeaders);
  res.set_header("Access-Control-Max-Age", kMaxAgeSeconds);
}

}  // namespace vs_server
