// The game's HttpClient for its online server. Each build compiles one of the two:
// http_client.cpp on the desktop (requests one after another on a worker thread over one kept-alive
// connection, cpp-httplib) and fetch_http_client.cpp in the browser (the browser's fetch). Either
// way answers wait in a queue until the main loop calls Deliver(), and every request is held to
// the same bounds (net::Limits): an answer too large or too slow is a failed request.
#pragma once

#include <memory>
#include <string>

#include "net/request_queue.h"
#include "platform/http.h"

namespace net {

// `base_url` is "http://host:port" or "https://host:port" (a path after it is refused). Nothing,
// with the reason in `error`, for an address it cannot use, or where this build cannot go online
// (the web build run by node, which has no browser fetch).
std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url,
                                           std::string* error = nullptr, Limits limits = {});

}  // namespace net
