// The HTTP client seam: the game sends requests to its online server through this interface and
// gets each answer later, through a callback that runs on the main loop when the host calls
// Deliver(). No frame ever waits for the network. The host picks the implementation (a threaded
// client on the desktop, the browser's fetch on the web, a scripted one in tests).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpRequest {
  std::string method = "GET";  // GET, POST or PUT
  std::string path;            // under the server's address, with the query: "/v1/stats"
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

struct HttpResponse {
  int status = 0;     // 0: no answer at all (no network, no server, timed out)
  std::string error;  // why there was no answer
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  bool answered() const { return status != 0; }
  bool ok() const { return status >= 200 && status < 300; }
  // The first header of that name (matched without regard to case), or nullptr.
  const std::string* Header(std::string_view name) const;
};

class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;

  // Queues the request; `done` runs later, inside Deliver(), on the caller's thread.
  virtual void Send(HttpRequest request, Done done) = 0;
  // Runs the callbacks of every request that has completed; returns how many ran.
  virtual int Deliver() = 0;
  // Requests whose callbacks have not run yet.
  virtual int Pending() const = 0;
  // Blocks until some request has completed or `timeout` has passed: for hosts that wait on
  // purpose (the headless runner's waits), never for a frame. The browser's client returns at
  // once: the page's thread cannot block, and its answers arrive between frames.
  virtual void WaitForAnswer(std::chrono::milliseconds timeout) = 0;
};
