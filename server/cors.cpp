#include "cors.h"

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

bool HostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool ValidHost(const std::string& host) {
  if (host.empty()) return false;
  if (host.front() == '[') {  // an IPv6 literal
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), HostChar);
}

}  // namespace

bool CorsPolicy::Allows(const std::string& origin) const {
  return !origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end();
}

bool ParseOrigin(const std::string& text, std::string& out, std::string& error) {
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
  if (!ValidHost(host)) return fail("it names no valid host");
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

void AddCorsHeaders(const CorsPolicy& policy, const HttpRequest& req, HttpResponse& res) {
  if (policy.origins.empty()) return;
  // The answer differs by Origin, so a shared cache must not hand one origin's copy to another.
  res.SetHeader("Vary", "Origin");
  const std::string* origin = req.Header("origin");
  if (origin == nullptr || !policy.Allows(*origin)) return;
  res.SetHeader("Access-Control-Allow-Origin", *origin);
  res.SetHeader("Access-Control-Expose-Headers", kExposedHeaders);
}

void AnswerPreflight(const CorsPolicy& policy, const HttpRequest& req, HttpResponse& res,
                     const std::string& methods) {
  res.status = 204;
  res.content_type.clear();
  res.body.clear();
  res.SetHeader("Allow", methods + ", OPTIONS");
  const std::string* origin = req.Header("origin");
  if (origin == nullptr || !policy.Allows(*origin) ||
      req.Header("access-control-request-method") == nullptr)
    return;
  res.SetHeader("Access-Control-Allow-Methods", methods);
  res.SetHeader("Access-Control-Allow-Headers", kRequestHeaders);
  res.SetHeader("Access-Control-Max-Age", kMaxAgeSeconds);
}

}  // namespace vs_server
