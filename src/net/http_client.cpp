/*
 * Runs HTTP requests one at a time on a worker thread and hands their answers back on the thread
 * that calls Deliver(). A request goes from Send() into jobs_, through Work() and Perform() into
 * answers_, and out through its callback. mutex_ guards both queues, pending_ and stopping_, while
 * the transfer itself runs on the worker with the lock released. The address is checked first, so
 * a bad one gives no client and starts no thread.
 */
#include "net/http_client.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "net/server_address.h"

namespace net {

namespace {

// A game request is small; a server that does not answer within these is treated as gone, and the
// game carries on offline.
constexpr time_t kConnectSeconds = 3;
constexpr time_t kTransferSeconds = 10;

struct Job {
  HttpRequest request;
  HttpClient::Done done;
};

struct Answer {
  HttpResponse response;
  HttpClient::Done done;
};

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, so each byte goes in as unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

httplib::Result Send(httplib::Client& client, const HttpRequest& r) {
  httplib::Headers headers(r.headers.begin(), r.headers.end());
  if (r.method == "POST")
    return client.Post(r.path.c_str(), headers, r.body, r.content_type.c_str());
  if (r.method == "PUT") return client.Put(r.path.c_str(), headers, r.body, r.content_type.c_str());
  if (r.method == "DELETE")
    return client.Delete(r.path.c_str(), headers, r.body, r.content_type.c_str());
  return client.Get(r.path.c_str(), headers);
}

HttpResponse Perform(httplib::Client& client, const HttpRequest& r) {
  HttpResponse out;
  // Checked before Send(), which would turn an unknown method such as PATCH into a GET.
  if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE") {
    out.error = "unsupported method " + r.method;
    return out;
  }
  httplib::Result result = Send(client, r);
  if (!result) {
    out.error = httplib::to_string(result.error());
    return out;
  }
  out.status = result->status;
  out.body = std::move(result->body);
  // Login looks headers up in lowercase, so "Retry-After" is stored as "retry-after".
  for (const auto& [name, value] : result->headers) out.headers.emplace_back(Lower(name), value);
  return out;
}

class ThreadedHttpClient final : public HttpClient {
 public:
  explicit ThreadedHttpClient(std::string base_url) : client_(base_url) {
    client_.set_connection_timeout(kConnectSeconds, 0);
    client_.set_read_timeout(kTransferSeconds, 0);
    client_.set_write_timeout(kTransferSeconds, 0);
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    worker_ = std::thread([this] { Work(); });
  }

  ~ThreadedHttpClient() override {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock so the worker cannot miss it between testing its condition and going to
      // sleep.
      stopping_ = true;
    }
    work_ready_.notify_all();
    client_.stop();  // a request in flight ends now rather than at its timeout
    worker_.join();
    // Undelivered answers are dropped with their callbacks: their receivers may be gone.
  }

  void Send(HttpRequest request, Done done) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(Job{std::move(request), std::move(done)});
      pending_++;
    }
    work_ready_.notify_one();
  }

  int Deliver() override {
    std::deque<Answer> ready;
    {
      std::lock_guard lock(mutex_);
      // Answers that arrive while the callbacks run wait for the next Deliver().
      ready.swap(answers_);
    }
    // Callbacks run without the lock: they may send the next request.
    for (Answer& a : ready) {
      {
        std::lock_guard lock(mutex_);
        // Lowered before the callback, so Pending() asked from inside it no longer counts this
        // request.
        pending_--;
      }
      if (a.done) a.done(a.response);
    }
    return int(ready.size());
  }

  int Pending() const override {
    std::lock_guard lock(mutex_);
    return pending_;
  }

  void WaitForAnswer(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    // With nothing pending no answer is due, so the wait ends at once instead of running to the
    // timeout.
    answer_ready_.wait_for(lock, timeout, [this] { return !answers_.empty() || pending_ == 0; });
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over queued jobs: those still in jobs_ are dropped unsent.
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // Send() and Deliver() must stay usable from the main loop during a transfer that can last
      // seconds.
      lock.unlock();
      HttpResponse response = Perform(client_, job.request);
      lock.lock();
      answers_.push_back(Answer{std::move(response), std::move(job.done)});
      answer_ready_.notify_all();
    }
  }

  httplib::Client client_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable answer_ready_;
  std::deque<Job> jobs_;
  std::deque<Answer> answers_;
  int pending_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url, std::string* error) {
  std::optional<std::string> address = ServerAddress(base_url, error);
  if (!address) return nullptr;
  return std::make_unique<ThreadedHttpClient>(*address);
}

}  // namespace net
