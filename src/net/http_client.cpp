#include "net/http_client.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "net/server_address.h"
#include "net/socket_bytes.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// How often the watchdog looks at a request in flight.
constexpr std::chrono::milliseconds kWatchInterval{20};

// The Content-Length an answer announces, when it announces a well-formed one.
std::optional<uint64_t> AnnouncedLength(const httplib::Response& res) {
  if (!res.has_header("Content-Length")) return std::nullopt;
  std::string text = res.get_header_value("Content-Length");
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// One request on the connection. The answer's body is read through a receiver that stops at the
// bound, and an announced length past the bound is refused before a byte of the body is read.
HttpResponse Perform(httplib::Client& client, const HttpRequest& r, const Limits& limits) {
  HttpResponse out;
  if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE") {
    out.error = "unsupported method " + r.method;
    return out;
  }
  httplib::Request req;
  req.method = r.method;
  req.path = r.path;
  req.headers = httplib::Headers(r.headers.begin(), r.headers.end());
  if (r.method != "GET") {
    req.set_header("Content-Type", r.content_type);
    req.body = r.body;
  }
  bool too_large = false;
  req.response_handler = [&](const httplib::Response& res) {
    std::optional<uint64_t> length = AnnouncedLength(res);
    too_large = length && *length > limits.max_answer_bytes;
    return !too_large;
  };
  req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
    too_large = out.body.size() + n > limits.max_answer_bytes;
    if (!too_large) out.body.append(data, n);
    return !too_large;
  };
  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  if (!client.send(req, res, error)) {
    return Failed(too_large ? TooLargeError(limits) : httplib::to_string(error));
  }
  out.status = res.status;
  for (const auto& [name, value] : res.headers) out.headers.emplace_back(LowerCase(name), value);
  return out;
}

class ThreadedHttpClient final : public HttpClient {
 public:
  ThreadedHttpClient(const std::string& base_url, Limits limits)
      : client_(base_url), limits_(limits) {
    auto seconds = [](std::chrono::milliseconds ms) {
      return std::pair<time_t, time_t>(ms.count() / 1000, (ms.count() % 1000) * 1000);
    };
    auto [cs, cus] = seconds(limits.connect);
    client_.set_connection_timeout(cs, cus);
    auto [ds, dus] = seconds(limits.deadline);
    client_.set_read_timeout(ds, dus);
    client_.set_write_timeout(ds, dus);
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    // Called under the library's socket lock, so it takes no lock of ours.
    client_.set_socket_options([this](socket_t fd) {
      socket_fd_ = fd;
      socket_generation_++;
    });
    worker_ = std::thread([this] { Work(); });
    watchdog_ = std::thread([this] { Watch(); });
  }

  ~ThreadedHttpClient() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    client_.stop();  // a request in flight ends now rather than at its deadline
    worker_.join();
    watchdog_.join();
    // Undelivered answers are dropped with their callbacks: their receivers may be gone.
  }

  void Send(HttpRequest request, Done done) override {
    answers_.Expect();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(QueuedRequest{std::move(request), std::move(done)});
    }
    changed_.notify_all();
  }

  int Deliver() override { return answers_.Deliver(); }
  int Pending() const override { return answers_.Pending(); }
  void WaitForAnswer(std::chrono::milliseconds timeout) override { answers_.Wait(timeout); }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      QueuedRequest job = std::move(jobs_.front());
      jobs_.pop_front();
      in_flight_until_ = Clock::now() + limits_.deadline;
      requests_++;
      timed_out_ = false;
      flooded_ = false;
      lock.unlock();
      changed_.notify_all();
      HttpResponse response = Guarded(job.request);
      lock.lock();
      in_flight_until_.reset();
      if (timed_out_) response = Failed(DeadlineError(limits_));
      if (flooded_) response = Failed(TooLargeError(limits_));
      answers_.Add(std::move(response), std::move(job.done));
    }
  }

  // Nothing thrown while a request runs may end the game: it is a failed request.
  HttpResponse Guarded(const HttpRequest& request) {
    try {
      return Perform(client_, request, limits_);
    } catch (const std::exception& e) {
      return Failed(std::string("request failed: ") + e.what());
    } catch (...) {
      return Failed("request failed");
    }
  }

  // Cuts the connection of a request that has outlived its deadline, or whose answer has brought
  // far more bytes than the bound (a head of endless header lines never reaches the body's
  // bound); the worker then reports it.
  void Watch() {
    std::unique_lock lock(mutex_);
    uint64_t watched = 0;  // the request whose bytes are counted
    int generation = -1;
    uint64_t before = 0;  // the connection's bytes before that request
    while (!stopping_) {
      if (!in_flight_until_) {
        changed_.wait(lock);
        continue;
      }
      if (watched != requests_ || generation != socket_generation_) {
        // A new request on the kept-alive connection counts from its bytes so far; a connection
        // opened during the request is all this request's.
        bool new_connection = watched == requests_;
        watched = requests_;
        generation = socket_generation_;
        before = new_connection ? 0 : ReceivedBytes(socket_fd_).value_or(0);
      }
      std::optional<uint64_t> now_received = ReceivedBytes(socket_fd_);
      flooded_ = now_received && *now_received > before + 2 * limits_.max_answer_bytes;
      timed_out_ = !flooded_ && Clock::now() >= *in_flight_until_;
      if (flooded_ || timed_out_) {
        in_flight_until_.reset();
        client_.stop();
        continue;
      }
      changed_.wait_until(lock, std::min(*in_flight_until_, Clock::now() + kWatchInterval));
    }
  }

  httplib::Client client_;
  const Limits limits_;
  AnswerQueue answers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QueuedRequest> jobs_;
  std::optional<Clock::time_point> in_flight_until_;
  uint64_t requests_ = 0;  // sent so far
  bool timed_out_ = false;
  bool flooded_ = false;
  std::atomic<int> socket_fd_ = -1;  // the connection's, as the library last opened it
  std::atomic<int> socket_generation_ = 0;
  bool stopping_ = false;
  std::thread worker_;
  std::thread watchdog_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url, std::string* error,
                                           Limits limits) {
  std::optional<std::string> address = ServerAddress(base_url, error);
  if (!address) return nullptr;
  return std::make_unique<ThreadedHttpClient>(*address, limits);
}

}  // namespace net
