// The server's HTTP/1.1 transport, on Boost.Beast's parser and Asio's sockets: a connection that
// is idle or slow costs memory, never a thread. A few I/O threads read and write every
// connection. The handler (routes, services, the store, which may block) runs on an I/O thread
// as long as another one stays free, and otherwise on a pool of workers, so a slow store call
// never stops the accepting, the deadlines or the other sockets.
//
// Every request is read whole, within the limits, before its handler runs, whatever the handler
// answers: no unread body is ever taken for the next request. A request that breaks a limit is
// refused with a 4xx JSON error and its connection closed:
//   header bytes or fields over the limit           431 headers_too_large
//   a body over the limit (any framing)             413 too_large
//   Content-Encoding other than identity            415 unsupported_encoding
//   malformed framing, Transfer-Encoding but chunked 400 bad_request
//   Expect other than 100-continue                  417 expectation_failed
//   headers or body not in by their deadline        408 timeout
// A request with neither Content-Length nor chunking has no body and is answered at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "access_log.h"
#include "client_address.h"
#include "http_message.h"
#include "metrics.h"

namespace vs_server {

struct TransportLimits {
  size_t header_bytes = 8 * 1024;  // request line and fields together
  size_t header_count = 64;
  size_t body_bytes = 64 * 1024 + 4096;
  // From a connection's start (or a request's first byte) to the end of the headers.
  std::chrono::milliseconds header_timeout{10'000};
  // From a request's first byte to the end of its body; also the most an answer may take to write.
  std::chrono::milliseconds request_timeout{30'000};
  // A kept-alive connection waiting for its next request; the game asks once a minute.
  std::chrono::milliseconds idle_timeout{75'000};
  // Open connections at most; at the cap the longest-idle one is closed for a newcomer.
  // 0: the open-file limit less a reserve for the store and the log; with TLS, at most 1,536
  // (an idle TLS connection holds about 80 KiB).
  size_t max_connections = 0;
  // Request and answer bytes all connections may hold at once. Past it a connection holding more
  // than a small request's worth is refused (503) rather than let memory grow.
  size_t buffer_budget = 64 << 20;
};

struct HttpServerConfig {
  std::string host = "127.0.0.1";
  int port = 0;             // 0: a free one (see HttpServer::port)
  bool reuse_port = false;  // SO_REUSEPORT: several processes share the port
  std::string tls_cert;     // PEM certificate chain and key: TLS on every connection
  std::string tls_key;
  int io_threads = 2;  // with one, every request goes to a worker
  int workers = 32;
  TransportLimits limits;
  ProxyPolicy proxies;
  HttpHandler handler;  // runs on a worker; an exception answers 500
  // Finishes the transport's own refusals (CORS headers, so a page can read them); optional.
  HttpHandler on_refusal;
  AccessLog* log = nullptr;
  metrics::Registry* metrics = nullptr;  // null: metrics::DefaultRegistry()
  // GET /metrics in the Prometheus text format, on its own plain-HTTP listener; -1: none.
  std::string metrics_host = "127.0.0.1";
  int metrics_port = -1;
};

class HttpServer {
 public:
  // Binds (and loads the TLS files) and starts serving; null with the reason in `error`.
  static std::unique_ptr<HttpServer> Start(HttpServerConfig config, std::string& error);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  int metrics_port() const;  // -1 without the endpoint
  // Stops accepting, closes idle and half-read connections, answers each request already read
  // (with Connection: close) and returns once every connection is closed, or after `grace` with
  // the stragglers closed. The handlers have all returned when it does.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

 private:
  struct Impl;
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Raises this process's soft open-file limit to its hard limit; returns the limit now in force.
size_t RaiseOpenFileLimit();

}  // namespace vs_server
