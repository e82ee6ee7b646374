// The desktop's HttpClient: requests run one after another on a worker thread over one kept-alive
// connection (cpp-httplib); answers wait in a queue until the main loop calls Deliver().
#pragma once

#include <memory>
#include <string>

#include "platform/http.h"

namespace net {

// `base_url` is "http://host:port" or "https://host:port" (a path after it is refused). Nothing,
// with the reason in `error`, for an address it cannot use.
std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url,
                                           std::string* error = nullptr);

}  // namespace net
