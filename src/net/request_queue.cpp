/*
 * Holds finished answers under one mutex from the thread that adds them until Deliver() runs their
 * callbacks on its caller's thread. Each Add() needs an earlier Expect(), since only Deliver()
 * lowers the count.
 */
#include "net/request_queue.h"

#include <algorithm>
#include <cctype>

namespace net {

std::string TooLargeError(const Limits& limits) {
  return "answer larger than " + std::to_string(limits.max_answer_bytes / 1024) + " KiB";
}

std::string DeadlineError(const Limits& limits) {
  auto ms = limits.deadline.count();
  // A deadline of 15000 ms reads "15 s", while 1500 ms stays "1500 ms" rather than being cut to 1
  // s.
  return "no whole answer within " +
         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

HttpResponse Failed(std::string why) {
  HttpResponse r;
  r.error = std::move(why);
  return r;
}

void AnswerQueue::Expect() {
  std::lock_guard lock(mutex_);
  pending_++;
}

void AnswerQueue::Add(HttpResponse response, HttpClient::Done done) {
  {
    std::lock_guard lock(mutex_);
    answers_.push_back(Answer{std::move(response), std::move(done)});
  }
  ready_.notify_all();
}

int AnswerQueue::Deliver() {
  std::deque<Answer> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(answers_);
  }
  // Callbacks run without the lock: they may send the next request.
  for (Answer& a : ready) {
    {
      std::lock_guard lock(mutex_);
      // Lowered before the callback, so Pending() read inside it leaves out this answer but still
      // counts later ones in the batch.
      pending_--;
    }
    if (a.done) a.done(a.response);
  }
  return int(ready.size());
}

int AnswerQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void AnswerQueue::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // With nothing pending this returns at once instead of sleeping out the timeout.
  ready_.wait_for(lock, timeout, [this] { return !answers_.empty() || pending_ == 0; });
}

std::string LowerCase(std::string s) {
  // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace net
