// An HttpClient that a test answers by hand: every request is recorded, and its callback runs at
// the next Deliver() once the test has answered it.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace test_support {

class ScriptedHttp : public HttpClient {
 public:
  struct Exchange {
    HttpRequest request;
    Done done;
    std::optional<HttpResponse> answer;
    bool delivered = false;

    const std::string* Header(const std::string& name) const {
      for (const auto& [k, v] : request.headers) {
        if (k == name) return &v;
      }
      return nullptr;
    }
  };

  // A deque: a callback that sends keeps the references to earlier exchanges valid.
  std::deque<Exchange> exchanges;

  void Send(HttpRequest request, Done done) override {
    exchanges.push_back({std::move(request), std::move(done), std::nullopt, false});
  }
  int Deliver() override {
    int n = 0;
    for (size_t i = 0; i < exchanges.size(); i++) {
      Exchange& e = exchanges[i];
      if (!e.answer || e.delivered) continue;
      e.delivered = true;
      Done done = std::move(e.done);
      done(*e.answer);
      n++;
    }
    return n;
  }
  int Pending() const override {
    int n = 0;
    for (const Exchange& e : exchanges) n += !e.delivered;
    return n;
  }
  // Nothing answers while the caller waits: the wait takes its whole time, as a real one would.
  void WaitForAnswer(std::chrono::milliseconds timeout) override {
    for (const Exchange& e : exchanges) {
      if (e.answer && !e.delivered) return;
    }
    std::this_thread::sleep_for(timeout);
  }

  // The oldest unanswered request to `path` (with its query), or null.
  Exchange* Waiting(const std::string& method, const std::string& path) {
    for (Exchange& e : exchanges) {
      if (!e.answer && e.request.method == method && e.request.path == path) return &e;
    }
    return nullptr;
  }
  // Answers the oldest unanswered request to `path`; false when there is none.
  bool Answer(const std::string& method, const std::string& path, int status, std::string body,
              std::vector<std::pair<std::string, std::string>> headers = {}) {
    Exchange* e = Waiting(method, path);
    if (!e) return false;
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    e->answer = std::move(r);
    return true;
  }
  // Answers it as a request that never reached a server.
  bool Unreachable(const std::string& method, const std::string& path,
                   std::string why = "Connection refused") {
    Exchange* e = Waiting(method, path);
    if (!e) return false;
    HttpResponse r;
    r.error = std::move(why);
    e->answer = std::move(r);
    return true;
  }
  int Sent(const std::string& method, const std::string& path) const {
    int n = 0;
    for (const Exchange& e : exchanges) n += e.request.method == method && e.request.path == path;
    return n;
  }
  // Requests not answered yet, as "METHOD path", for failure messages.
  std::string Unanswered() const {
    std::string s;
    for (const Exchange& e : exchanges) {
      if (!e.answer) s += e.request.method + " " + e.request.path + "\n";
    }
    return s;
  }
};

}  // namespace test_support
