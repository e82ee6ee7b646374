#include "net/http_client.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace net {

namespace {

constexpr time_t kConnectSeconds = 5;
constexpr time_t kAnswerSeconds = 15;

// Why no answer came, in words for the console and the logs of a run.
std::string Why(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection:
      return "could not connect to the server";
    case httplib::Error::ConnectionTimeout:
      return "timed out connecting to the server";
    case httplib::Error::Read:
      return "the connection ended before the answer";
    case httplib::Error::Write:
      return "the request could not be sent";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification:
      return "the secure connection failed";
    default:
      return "no answer (" + httplib::to_string(e) + ")";
  }
}

class ThreadedClient : public HttpClient {
 public:
  explicit ThreadedClient(std::string base_url) : base_url_(std::move(base_url)) {
    worker_ = std::thread([this] { Work(); });
  }
  ~ThreadedClient() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_worker_.notify_all();
    worker_.join();  // a request in flight ends by its timeout; its answer is dropped
  }

  void Send(HttpRequest request, Done done) override {
    {
      std::lock_guard lock(mutex_);
      queued_.push_back({std::move(request), std::move(done), {}});
      pending_++;
    }
    wake_worker_.notify_one();
  }

  int Deliver() override {
    std::deque<Job> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(done_);
    }
    for (Job& job : ready) {
      job.done(job.response);
      std::lock_guard lock(mutex_);
      pending_--;
    }
    return int(ready.size());
  }

  int Pending() const override {
    std::lock_guard lock(mutex_);
    return pending_;
  }

  void WaitForAnswer(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, timeout, [this] { return !done_.empty(); });
  }

 private:
  struct Job {
    HttpRequest request;
    Done done;
    HttpResponse response;
  };

  void Work() {
    httplib::Client client(base_url_);
    client.set_connection_timeout(kConnectSeconds, 0);
    client.set_read_timeout(kAnswerSeconds, 0);
    client.set_write_timeout(kAnswerSeconds, 0);
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_worker_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        job = std::move(queued_.front());
        queued_.pop_front();
      }
      job.response = Run(client, job.request);
      {
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(job));
      }
      answered_.notify_all();
    }
  }

  static HttpResponse Run(httplib::Client& client, const HttpRequest& req) {
    httplib::Headers headers;
    for (const auto& [name, value] : req.headers) headers.emplace(name, value);
    if (req.method != "GET" && req.method != "POST" && req.method != "PUT") {
      HttpResponse bad;
      bad.error = "unknown method " + req.method;
      return bad;
    }
    httplib::Result res = req.method == "GET" ? client.Get(req.path, headers)
                          : req.method == "POST"
                              ? client.Post(req.path, headers, req.body, req.content_type)
                              : client.Put(req.path, headers, req.body, req.content_type);
    HttpResponse out;
    if (!res) {
      out.error = Why(res.error());
      return out;
    }
    out.status = res->status;
    out.body = res->body;
    for (const auto& [name, value] : res->headers) {
      std::string lower = name;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      out.headers.emplace_back(std::move(lower), value);
    }
    return out;
  }

  std::string base_url_;
  mutable std::mutex mutex_;
  std::condition_variable wake_worker_;
  std::condition_variable answered_;
  std::deque<Job> queued_;
  std::deque<Job> done_;
  int pending_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url, std::string* error) {
  std::string_view url = base_url;
  bool scheme = url.starts_with("http://") || url.starts_with("https://");
  std::string_view rest =
      url.substr(url.find("//") == std::string_view::npos ? 0 : url.find("//") + 2);
  if (!scheme || rest.empty() || rest.find('/') != std::string_view::npos) {
    if (error) *error = "the address must be http://host:port or https://host:port";
    return nullptr;
  }
  return std::make_unique<ThreadedClient>(base_url);
}

}  // namespace net
