// What a route sees of a request and fills in of its answer, apart from any HTTP library: the
// transport parses and writes the wire format and its limits; routes, CORS and the request log
// work on these two records.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vs_server {

struct HttpRequest {
  std::string method;  // as sent, upper case: "GET", "POST", "PUT", "OPTIONS"
  std::string path;    // the target without its query, percent-decoded
  std::string query;   // the raw text after '?', or empty
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
  std::string body;
  // The client's address as text: a trusted proxy's client where one forwarded the request,
  // else the peer of the connection.
  std::string client_address;

  // The first header of that name (given in lower case), or nullptr.
  const std::string* Header(std::string_view lower_name) const;
  // A query parameter, percent-decoded; nullopt when absent.
  std::optional<std::string> Param(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json";
  // Besides Content-Type and Content-Length, which the transport writes.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The route that answered, as its table declares it ("GET /v1/saves/{name}"): the metrics
  // count answers by it. Empty when no route matched.
  std::string route;

  // Sets a header, replacing an earlier one of the same name (matched without regard to case).
  void SetHeader(std::string name, std::string value);
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Decodes %XX escapes (and '+' as a space when `plus_is_space`); nullopt on a bad escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space);

}  // namespace vs_server
