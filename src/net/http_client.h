// The game's HttpClient for its online server. Each build compiles one of the two:
// http_client.cpp on the desktop (requests one after another on a worker thread over one kept-alive
// connection, cpp-httplib) and fetch_http_client.cpp in the browser (the browser's fetch). Either
// way answers wait in a queue until the main loop calls Deliver().
#pragma once

#include <memory>
#include <string>

#include "platform/http.h"

namespace net {

// `base_url` is "http://host:port" or "https://host:port" (a path after it is refused). Nothing,
// with the reason in `error`, for an address it cannot use, or where this build cannot go online
// (the web build run by node, which has no browser fetch).
std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url,
                                           std::string* error = nullptr);

}  // namespace net
