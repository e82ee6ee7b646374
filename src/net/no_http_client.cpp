// Builds without an HTTP client of their own (the wasm console runner) play offline only.
#include "net/http_client.h"

namespace net {

std::unique_ptr<HttpClient> MakeHttpClient(const std::string&, std::string* error) {
  if (error) *error = "online play is not available in this build";
  return nullptr;
}

}  // namespace net
