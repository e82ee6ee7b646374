// What the game's two HttpClients share: the record of a request waiting to go out, the queue of
// answers waiting for Deliver(), and the bounds that every request is held to, so that the desktop
// and the browser give up on the same answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "platform/http.h"

namespace net {

struct Limits {
  // A real answer is a few KiB (a cloud save is at most 64 KiB): a longer one is refused before
  // it fills the memory of a phone.
  size_t max_answer_bytes = 256 * 1024;
  // The whole request, from the connection to the last byte of the answer. A server dripping one
  // byte at a time keeps any per-read timeout alive; this ends it, and the requests queued behind
  // it wait at most this long.
  std::chrono::milliseconds deadline{15000};
  std::chrono::milliseconds connect{3000};
};

// The reasons a request the server did not finish is reported with.
std::string TooLargeError(const Limits& limits);
std::string DeadlineError(const Limits& limits);
// A request that got no usable answer, and why.
HttpResponse Failed(std::string why);

struct QueuedRequest {
  HttpRequest request;
  HttpClient::Done done;
};

// Answers waiting for the game's loop, and the count of requests whose callbacks have not run.
// Safe to fill from another thread (the desktop's worker).
class AnswerQueue {
 public:
  // A request was sent: it counts as pending until its callback has run.
  void Expect();
  void Add(HttpResponse response, HttpClient::Done done);
  // Runs the callbacks of the answers waiting now, on the caller's thread; returns how many ran.
  // A callback may send the next request; its answer waits for the next Deliver().
  int Deliver();
  int Pending() const;
  // Blocks until an answer waits, nothing is pending, or `timeout` has passed.
  void Wait(std::chrono::milliseconds timeout);

 private:
  struct Answer {
    HttpResponse response;
    HttpClient::Done done;
  };
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Answer> answers_;
  int pending_ = 0;
};

std::string LowerCase(std::string s);

}  // namespace net
