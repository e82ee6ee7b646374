// The desktop's HTTP client: requests run on a worker thread of their own and their answers wait
// for the game's loop, which runs their callbacks in Deliver().
#pragma once

#include <memory>
#include <string>

#include "platform/http.h"

namespace net {

// A client for the server at `base_url` ("http://host:port" or "https://host:port"). Nothing is
// connected until the first request; a server that cannot be reached answers each request with
// status 0. Nothing, with the reason in `error`, for an address of another form.
std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url,
                                           std::string* error = nullptr);

}  // namespace net
