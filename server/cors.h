// Cross-origin answers for the browser game: a page served from another origin may read our
// answers only when its origin is on the operator's list. Nothing here changes what a request
// does; it only adds the headers a browser checks.
#pragma once

#include <string>
#include <vector>

#include "http_message.h"

namespace vs_server {

struct CorsPolicy {
  // Exact origins as browsers send them ("http://127.0.0.1:8080"); empty: no CORS headers at all.
  std::vector<std::string> origins;

  bool Allows(const std::string& origin) const;
};

// One --allow-origin value in the form a browser sends it (scheme and host in lower case, the
// scheme's default port left out), or false with the reason in `error`.
bool ParseOrigin(const std::string& text, std::string& out, std::string& error);

// On every answer: Vary: Origin while any origin is allowed, and for an allowed one the origin
// itself and the response headers the game reads.
void AddCorsHeaders(const CorsPolicy& policy, const HttpRequest& req, HttpResponse& res);

// OPTIONS on a path that answers `methods` ("GET, PUT"): 204 with Allow; for an allowed origin's
// preflight also the methods, request headers and how long the browser may keep the permission.
void AnswerPreflight(const CorsPolicy& policy, const HttpRequest& req, HttpResponse& res,
                     const std::string& methods);

}  // namespace vs_server
