// The only file that includes Beast and Asio: they are slow to compile.
#include "http_server.h"

#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vs_server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

constexpr size_t kReadChunk = 4096;
constexpr size_t kIdleTlsChunk = 512;
// A connection holding no more than this (any small request and its answer) is never refused
// for the budget, so that honest play goes on while large uploads are held back.
constexpr int64_t kFreeAllowance = 16 * 1024;
// After an answer that closes the connection, what the client still sends is read and dropped
// for this long (or this much): closing on unread bytes would make the kernel reset the
// connection, and the client could lose the answer.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 1 << 20;
// Descriptors kept free of connections: the store, the log, the PostgreSQL and Redis clients.
constexpr size_t kDescriptorReserve = 128;
// What open connections may cost at most, by default: an idle plain one holds about 2 KiB, an
// idle TLS one about 80 KiB (Asio's TLS stream keeps two 17 KiB record buffers and OpenSSL's
// BIO pair two more, for as long as it is open), so TLS alone caps the count below the files.
constexpr size_t kConnectionMemory = 120 << 20;
constexpr size_t kTlsConnectionBytes = 80 << 10;
constexpr int kBacklog = 65535;  // the kernel caps it at net.core.somaxconn
constexpr auto kAcceptRetry = std::chrono::milliseconds(20);

struct Refusal {
  int status;
  const char* code;
  const char* message;
};

const Refusal kHeadersTooLarge{431, "headers_too_large",
                               "the request's headers are over the limit"};
const Refusal kTooLarge{413, "too_large", "the body is over the limit"};
const Refusal kUnsupportedEncoding{415, "unsupported_encoding",
                                   "request bodies are read as sent: no Content-Encoding"};
const Refusal kBadRequest{400, "bad_request", "the request could not be read"};
const Refusal kBadTransferEncoding{400, "bad_request",
                                   "Transfer-Encoding may only be chunked, alone"};
const Refusal kNoHost{400, "bad_request", "a request names one Host, and HTTP/1.1 must name it"};
const Refusal kExpectationFailed{417, "expectation_failed", "only Expect: 100-continue is known"};
const Refusal kTimeout{408, "timeout", "the request did not arrive in time"};
const Refusal kBusy{503, "busy", "the server holds too many requests now; try again shortly"};

const char* Reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 422:
      return "Unprocessable Content";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
  }
}

void SetJsonError(HttpResponse& res, int status, const char* code, const char* message) {
  res.status = status;
  res.content_type = "application/json";
  res.body = std::string("{\"code\":\"") + code + "\",\"message\":\"" + message + "\"}";
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsNoCase(std::string_view value, std::string_view word) {
  value = TrimSpace(value);
  return value.size() == word.size() && strncasecmp(value.data(), word.data(), word.size()) == 0;
}

IpAddress ToIp(const asio::ip::address& address) {
  IpAddress out{};
  if (address.is_v6()) {
    auto bytes = address.to_v6().to_bytes();
    std::copy(bytes.begin(), bytes.end(), out.begin());
  } else {
    auto bytes = address.to_v4().to_bytes();
    out[10] = out[11] = 0xff;
    std::copy(bytes.begin(), bytes.end(), out.begin() + 12);
  }
  return out;
}

// Beast's HTTP/1 parser, filling our request record directly and refusing what the transport
// does not take: too many fields, encoded bodies, transfer codings other than chunked, a missing
// or repeated Host.
class RequestParser final : public http::basic_parser<true> {
 public:
  RequestParser(const TransportLimits& limits, HttpRequest& out) : limits_(limits), out_(out) {
    header_limit(static_cast<std::uint32_t>(limits.header_bytes));
    body_limit(limits.body_bytes);
    eager(true);
  }

  const Refusal* refusal() const { return refusal_; }
  bool expects_continue() const { return expects_continue_; }
  int64_t held_bytes() const { return held_; }
  int version() const { return version_; }

 private:
  void Refuse(const Refusal& refusal, ErrorCode& ec) {
    refusal_ = &refusal;
    ec = http::error::bad_value;
  }

  void on_request_impl(http::verb, beast::string_view method, beast::string_view target,
                       int version, ErrorCode& ec) override {
    std::string_view text(target.data(), target.size());
    version_ = version;
    out_.method.assign(method.data(), method.size());
    if (text.empty() || text.front() != '/') return Refuse(kBadRequest, ec);
    size_t query = text.find('?');
    std::optional<std::string> path = PercentDecode(text.substr(0, query), false);
    if (!path) return Refuse(kBadRequest, ec);
    out_.path = std::move(*path);
    if (query != std::string_view::npos) out_.query.assign(text.substr(query + 1));
    held_ += static_cast<int64_t>(text.size() + method.size());
  }

  void on_response_impl(int, beast::string_view, int, ErrorCode&) override {}

  void on_field_impl(http::field field, beast::string_view name, beast::string_view value,
                     ErrorCode& ec) override {
    std::string_view text(value.data(), value.size());
    if (out_.headers.size() >= limits_.header_count) return Refuse(kHeadersTooLarge, ec);
    if (field == http::field::content_encoding && !IsNoCase(text, "identity"))
      return Refuse(kUnsupportedEncoding, ec);
    // Beast takes "gzip, chunked" as chunked and "chunked, gzip" as no body at all; a proxy
    // in front may read either differently, so neither is taken.
    if (field == http::field::transfer_encoding && !IsNoCase(text, "chunked"))
      return Refuse(kBadTransferEncoding, ec);
    if (field == http::field::host) ++hosts_;
    if (field == http::field::expect) {
      if (!IsNoCase(text, "100-continue")) return Refuse(kExpectationFailed, ec);
      expects_continue_ = true;
    }
    std::string lower(name.data(), name.size());
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out_.headers.emplace_back(std::move(lower), std::string(text));
    held_ += static_cast<int64_t>(name.size() + value.size() + 2 * sizeof(std::string));
  }

  // Required of HTTP/1.1 and refused twice: two names would leave a proxy and us disagreeing
  // about whose request this is.
  void on_header_impl(ErrorCode& ec) override {
    if (hosts_ > 1 || (hosts_ == 0 && version_ >= 11)) Refuse(kNoHost, ec);
  }
  void on_body_init_impl(const boost::optional<std::uint64_t>&, ErrorCode&) override {}
  std::size_t on_body_impl(beast::string_view body, ErrorCode&) override {
    out_.body.append(body.data(), body.size());
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, ErrorCode&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, ErrorCode&) override {
    out_.body.append(body.data(), body.size());
    return body.size();
  }
  void on_finish_impl(ErrorCode&) override {}

  const TransportLimits& limits_;
  HttpRequest& out_;
  const Refusal* refusal_ = nullptr;
  bool expects_continue_ = false;
  int hosts_ = 0;
  int64_t held_ = 0;
  int version_ = 11;
};

std::string Serialize(const HttpResponse& res, bool head, bool close, int version) {
  const bool has_body = res.status >= 200 && res.status != 204 && res.status != 304;
  std::string out;
  out.reserve(160 + res.body.size());
  out += "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
  if (has_body) {
    out += "Content-Type: " + res.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
  }
  for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
  if (close)
    out += "Connection: close\r\n";
  else if (version == 10)
    out += "Connection: keep-alive\r\n";
  out += "\r\n";
  // A HEAD answer says how long the body would be and sends none: a client reads no body there.
  if (has_body && !head) out += res.body;
  return out;
}

// Runs handlers, which may block on the store, away from the I/O threads.
class WorkerPool {
 public:
  WorkerPool(int threads, metrics::Gauge& queued) : queued_(queued) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~WorkerPool() { Stop(); }

  void Submit(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    queued_.Add(1);
    ready_.notify_one();
  }

  // Runs what is queued, then joins.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void Loop() {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      queued_.Add(-1);
      task();
    }
  }

  metrics::Gauge& queued_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class Core;

// What the connection table sees of a session.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  virtual ~SessionBase() = default;
  // Each posts to the session's own strand.
  virtual void CloseIfIdle() = 0;  // the cap needs room; one reading a request again stays
  virtual void StopGently() = 0;   // the server stops: finish the request in hand, if any
  virtual void ForceClose() = 0;

  std::list<SessionBase*>::iterator all_at;
  std::list<SessionBase*>::iterator idle_at;
  bool idle_listed = false;
  bool counted = true;  // holds one of the open connections
};

struct Listener {
  explicit Listener(asio::io_context& io) : acceptor(io), retry(io) {}
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  HttpHandler handler;
  bool tls = false;
  bool main = true;  // false: the metrics endpoint, answered on the I/O thread and not counted
};

class Core {
 public:
  explicit Core(HttpServerConfig c)
      : config(std::move(c)),
        registry(config.metrics != nullptr ? *config.metrics : metrics::DefaultRegistry()),
        open_gauge(registry.GetGauge("veinstrike_http_open_connections",
                                     "Connections open now, the metrics endpoint's included")),
        evicted(registry.GetCounter("veinstrike_http_connections_evicted_total",
                                    "Idle connections closed to make room at the cap")),
        refused(registry.GetCounter("veinstrike_http_connections_refused_total",
                                    "Connections closed at once: at the cap with none idle")),
        queued(registry.GetGauge("veinstrike_http_queued_requests",
                                 "Requests read and waiting for a worker")) {}

  HttpServerConfig config;
  metrics::Registry& registry;
  metrics::Gauge& open_gauge;
  metrics::Counter& evicted;
  metrics::Counter& refused;
  metrics::Gauge& queued;
  size_t max_connections = 0;
  std::atomic<int64_t> buffered{0};
  std::atomic<bool> stopping{false};
  int inline_limit = 0;  // routes running on I/O threads at once: one thread always stays free
  std::atomic<int> inline_running{0};

  std::mutex mutex;
  std::condition_variable closed;
  std::list<SessionBase*> all;
  std::list<SessionBase*> idle;  // by when their last answer went out, longest idle first
  size_t open = 0;

  // Declared after the table: the sessions their handlers hold unlist themselves on the way out.
  std::optional<ssl::context> tls;
  asio::io_context io;
  std::optional<WorkerPool> workers;

  bool TakeInlineSlot() {
    if (inline_running.fetch_add(1) < inline_limit) return true;
    inline_running--;
    return false;
  }

  // At the cap, the longest-idle connection is closed for the newcomer; false when none is idle.
  bool TakeRoom() {
    std::shared_ptr<SessionBase> oldest;
    {
      std::lock_guard lock(mutex);
      if (open >= max_connections && !PopOldestIdle(oldest)) return false;
      open_gauge.Set(static_cast<int64_t>(++open));
    }
    if (oldest) oldest->CloseIfIdle();
    return true;
  }
  void EvictOne() {
    std::shared_ptr<SessionBase> oldest;
    {
      std::lock_guard lock(mutex);
      PopOldestIdle(oldest);
    }
    if (oldest) oldest->CloseIfIdle();
  }
  void Add(SessionBase* s) {
    std::lock_guard lock(mutex);
    s->all_at = all.insert(all.end(), s);
  }
  void Remove(SessionBase* s) {
    std::lock_guard lock(mutex);
    Unidle(s);
    all.erase(s->all_at);
  }
  void Idle(SessionBase* s) {
    std::lock_guard lock(mutex);
    Unidle(s);
    s->idle_at = idle.insert(idle.end(), s);
    s->idle_listed = true;
  }
  void Busy(SessionBase* s) {
    std::lock_guard lock(mutex);
    Unidle(s);
  }
  void Closed(SessionBase* s) {
    {
      std::lock_guard lock(mutex);
      Unidle(s);
      if (!s->counted) return;
      s->counted = false;
      open_gauge.Set(static_cast<int64_t>(--open));
    }
    closed.notify_all();
  }
  std::vector<std::shared_ptr<SessionBase>> Sessions() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<SessionBase>> out;
    for (SessionBase* s : all)
      if (auto session = s->weak_from_this().lock()) out.push_back(std::move(session));
    return out;
  }

 private:
  // Under the lock. The session comes out in `out` to be closed, and released, after the lock:
  // the last reference to it may go there, and its destructor takes the lock. A session on its
  // way out already leaves `out` empty and frees its place itself.
  bool PopOldestIdle(std::shared_ptr<SessionBase>& out) {
    if (idle.empty()) return false;
    SessionBase* oldest = idle.front();
    Unidle(oldest);
    out = oldest->weak_from_this().lock();
    evicted.Increment();
    return true;
  }
  void Unidle(SessionBase* s) {
    if (!s->idle_listed) return;
    idle.erase(s->idle_at);
    s->idle_listed = false;
  }
};

template <class Stream>
class Session final : public SessionBase {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

  Session(Core& core, Listener& listener, Stream stream, IpAddress peer)
      : core_(core),
        listener_(listener),
        stream_(std::move(stream)),
        timer_(stream_.get_executor()),
        peer_(peer),
        buffer_(core.config.limits.header_bytes + kReadChunk),
        opened_(Clock::now()) {
    core_.Add(this);
  }
  ~Session() override {
    core_.buffered -= charged_;
    core_.Closed(this);
    core_.Remove(this);
  }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = Self()] { self->Begin(); });
  }

  void CloseIfIdle() override {
    asio::post(stream_.get_executor(), [self = Self()] {
      if (self->state_ == State::kWaiting && !self->first_request_) return self->Close();
      if (self->state_ == State::kWriting) self->close_after_ = true;  // once its answer is out
    });
  }
  void StopGently() override {
    asio::post(stream_.get_executor(), [self = Self()] {
      switch (self->state_) {
        case State::kHandshake:
        case State::kWaiting:
        case State::kReading:
          return self->Close();
        default:
          self->close_after_ = true;
      }
    });
  }
  void ForceClose() override {
    asio::post(stream_.get_executor(), [self = Self()] { self->Close(); });
  }

 private:
  enum class State { kHandshake, kWaiting, kReading, kHandling, kWriting, kClosing, kClosed };

  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
  const TransportLimits& limits() const { return core_.config.limits; }

  void Begin() {
    if constexpr (kTls) {
      state_ = State::kHandshake;
      Arm(opened_ + limits().header_timeout);
      stream_.async_handshake(ssl::stream_base::server, [self = Self()](ErrorCode ec) {
        if (self->state_ != State::kHandshake) return;
        if (ec) return self->Close();
        self->WaitForRequest();
      });
    } else {
      WaitForRequest();
    }
  }

  // One deadline at a time; a timer that fires after being moved is ignored.
  void Arm(Clock::time_point when) {
    timer_.expires_at(when);
    timer_.async_wait([self = Self()](ErrorCode ec) {
      if (!ec && self->timer_.expiry() <= Clock::now()) self->OnDeadline();
    });
  }

  void OnDeadline() {
    if (state_ == State::kReading && !kTls) {
      // The read in flight ends as cancelled and is ignored; the client hears why.
      ErrorCode ec;
      stream_.lowest_layer().cancel(ec);
      return Refuse(kTimeout);
    }
    if (state_ != State::kHandling) Close();
  }

  void WaitForRequest() {
    if (core_.stopping) return Close();
    state_ = State::kWaiting;
    parser_.emplace(limits(), request_);
    header_seen_ = false;
    if (buffer_.size() > 0) {  // the next request came with the last one
      StartRequest();
      return Parse();
    }
    buffer_.shrink_to_fit();
    Recharge();
    // The first request must come within the header deadline of the connection's start.
    Arm(first_request_ ? opened_ + limits().header_timeout : Clock::now() + limits().idle_timeout);
    if constexpr (kTls) {
      ReadSome(kIdleTlsChunk);
    } else {
      // Waits for readability without a buffer: an idle connection holds no read memory.
      stream_.async_wait(tcp::socket::wait_read, [self = Self()](ErrorCode ec) {
        if (self->state_ != State::kWaiting) return;
        if (ec) return self->Close();
        self->ReadSome(kReadChunk);
      });
    }
  }

  void StartRequest() {
    core_.Busy(this);
    state_ = State::kReading;
    started_ = Clock::now();
    request_deadline_ = started_ + limits().request_timeout;
    Arm(first_request_ ? opened_ + limits().header_timeout : started_ + limits().header_timeout);
  }

  void ReadSome(size_t chunk) {
    size_t room = buffer_.max_size() - buffer_.size();
    if (room == 0) return Refuse(parser_->is_header_done() ? kBadRequest : kHeadersTooLarge);
    stream_.async_read_some(buffer_.prepare(std::min(chunk, room)),
                            [self = Self()](ErrorCode ec, size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(ErrorCode ec, size_t n) {
    if (state_ != State::kWaiting && state_ != State::kReading) return;
    buffer_.commit(n);
    // The peer closed or failed: a request half read is dropped unanswered.
    if (ec && n == 0) return Close();
    if (state_ == State::kWaiting) StartRequest();
    Parse();
  }

  void Parse() {
    while (buffer_.size() > 0) {
      ErrorCode ec;
      size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == http::error::need_more) break;
      if (ec) return Refuse(RefusalFor(ec));
      if (parser_->is_done()) return Dispatch();
      if (used == 0) break;
    }
    if (parser_->is_header_done() && !header_seen_) {
      header_seen_ = true;
      Arm(request_deadline_);
      if (parser_->expects_continue()) return SendContinue();
    }
    if (!Recharge()) return Refuse(kBusy);
    ReadSome(kReadChunk);
  }

  const Refusal& RefusalFor(ErrorCode ec) const {
    if (parser_->refusal() != nullptr) return *parser_->refusal();
    if (ec == http::error::header_limit) return kHeadersTooLarge;
    if (ec == http::error::body_limit) return kTooLarge;
    return kBadRequest;
  }

  void SendContinue() {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1),
                      [self = Self()](ErrorCode ec, size_t) {
                        if (self->state_ != State::kReading) return;
                        if (ec) return self->Close();
                        self->ReadSome(kReadChunk);
                      });
  }

  void Dispatch() {
    timer_.cancel();  // the handler has no deadline of ours; the store's calls bound it
    state_ = State::kHandling;
    dispatched_ = Clock::now();
    close_after_ = close_after_ || !parser_->keep_alive();
    head_ = request_.method == "HEAD";
    version_ = parser_->version();
    request_.client_address =
        FormatIp(listener_.main ? ClientOf(peer_, request_.headers, core_.config.proxies) : peer_);
    // The metrics endpoint's handler never blocks; a route's may, on the store. A route runs on
    // this I/O thread while another I/O thread is left free for the accepting, the deadlines and
    // the other connections, else on a worker: handing every request to a worker and its answer
    // back costs two thread wake-ups, which a busy machine makes slow.
    if (!listener_.main || core_.TakeInlineSlot()) {
      HttpResponse res;
      Handle(res);
      if (listener_.main) core_.inline_running--;
      return Answer(std::move(res));
    }
    core_.workers->Submit([self = Self()] {
      HttpResponse res;
      self->Handle(res);
      asio::post(self->stream_.get_executor(),
                 [self, res = std::move(res)]() mutable { self->Answer(std::move(res)); });
    });
  }

  void Handle(HttpResponse& res) {
    try {
      listener_.handler(request_, res);
    } catch (const std::exception&) {
      res = HttpResponse();
      SetJsonError(res, 500, "internal", "the server failed; nothing was acknowledged");
    }
  }

  void Refuse(const Refusal& refusal) {
    close_after_ = true;
    dispatched_ = Clock::now();
    linger_ = true;
    request_.body.clear();
    request_.body.shrink_to_fit();
    HttpResponse res;
    SetJsonError(res, refusal.status, refusal.code, refusal.message);
    if (listener_.main && core_.config.on_refusal) core_.config.on_refusal(request_, res);
    Answer(std::move(res));
  }

  void Answer(HttpResponse res) {
    if (state_ == State::kClosed) return;
    if (core_.stopping) close_after_ = true;
    state_ = State::kWriting;  // the handler is done with the request
    status_ = res.status;
    body_bytes_ = res.body.size();
    route_ = std::move(res.route);
    answer_ = Serialize(res, head_, close_after_, version_);
    if (!Recharge()) {
      status_ = kBusy.status;
      Record();
      return Close();
    }
    Record();  // before the write: the line is there once the client has the answer
    // Idle from the moment its answer is handed out, not from the write's completion, which may
    // run after the client has read the answer and asked on another connection: the cap must see
    // this one as the longer idle.
    if (!close_after_ && !linger_) core_.Idle(this);
    Arm(Clock::now() + limits().request_timeout);
    asio::async_write(stream_, asio::buffer(answer_), [self = Self()](ErrorCode ec, size_t) {
      if (self->state_ != State::kWriting) return;
      if (ec) return self->Close();
      self->answer_ = std::string();
      if (self->linger_) return self->Linger();
      if (self->close_after_) return self->Close();
      self->first_request_ = false;
      self->request_ = HttpRequest();
      self->WaitForRequest();
    });
  }

  void Record() {
    if (!listener_.main) return;
    auto elapsed = Clock::now() - dispatched_;
    const std::string route = route_.empty() ? "none" : route_;
    core_.registry
        .GetCounter("veinstrike_http_requests_total", "Answers by route and status",
                    {{"route", route}, {"status", std::to_string(status_)}})
        .Increment();
    core_.registry
        .GetHistogram("veinstrike_http_request_duration_seconds",
                      "From a request read whole to its answer made, by route", {{"route", route}},
                      metrics::LatencyBounds())
        .Observe(std::chrono::duration<double>(elapsed).count());
    if (core_.config.log != nullptr)
      core_.config.log->Write(
          request_.method.empty() ? "-" : request_.method,
          request_.method.empty() ? "-" : request_.path, status_, body_bytes_,
          std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  }

  void Linger() {
    state_ = State::kClosing;
    request_ = HttpRequest();
    parser_.reset();
    Arm(Clock::now() + kLingerTime);
    if constexpr (kTls) {
      stream_.async_shutdown([self = Self()](ErrorCode) { self->Close(); });
    } else {
      ErrorCode ec;
      stream_.shutdown(tcp::socket::shutdown_send, ec);
      if (ec) return Close();
      Drain();
    }
  }

  void Drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = Self()](ErrorCode ec, size_t n) {
      if (self->state_ != State::kClosing) return;
      self->drained_ += n;
      if (ec || self->drained_ > kLingerBytes) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    if (state_ == State::kClosed) return;
    state_ = State::kClosed;
    timer_.cancel();
    ErrorCode ec;
    stream_.lowest_layer().close(ec);
    buffer_.clear();
    buffer_.shrink_to_fit();
    answer_ = std::string();
    core_.Closed(this);
  }

  // Charges what this connection holds against the server's budget; false when the budget is
  // spent and this connection holds more than a small request's worth.
  bool Recharge() {
    int64_t held = static_cast<int64_t>(buffer_.capacity() + answer_.capacity());
    if (state_ != State::kHandling && parser_)
      held += static_cast<int64_t>(request_.body.capacity()) + parser_->held_bytes();
    int64_t total = (core_.buffered += held - charged_);
    charged_ = held;
    return held <= kFreeAllowance || total <= static_cast<int64_t>(limits().buffer_budget);
  }

  Core& core_;
  Listener& listener_;
  Stream stream_;
  asio::steady_timer timer_;
  IpAddress peer_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  HttpRequest request_;
  std::string answer_;
  State state_ = State::kWaiting;
  bool first_request_ = true;
  bool header_seen_ = false;
  bool close_after_ = false;
  bool linger_ = false;  // the request may not have been read whole
  bool head_ = false;
  int version_ = 11;
  Clock::time_point opened_, started_, dispatched_, request_deadline_;
  int64_t charged_ = 0;
  size_t drained_ = 0;
  int status_ = 0;
  size_t body_bytes_ = 0;
  std::string route_;
};

bool Bind(Core& core, Listener& listener, const std::string& host, int port, bool reuse_port,
          std::string& error) {
  tcp::resolver resolver(core.io);
  ErrorCode ec;
  auto results = resolver.resolve(host, std::to_string(port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  const std::string where = host + ":" + std::to_string(port);
  if (ec || results.empty()) {
    error = "cannot resolve " + host + ": " + ec.message();
    return false;
  }
  tcp::endpoint endpoint = results.begin()->endpoint();
  tcp::acceptor& acceptor = listener.acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // SO_REUSEADDR alone lets a restart rebind at once without sharing a port that is taken;
  // only --reuse-port asks the kernel to spread connections over several processes.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec && reuse_port) {
    int yes = 1;
    if (setsockopt(acceptor.native_handle(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0)
      ec.assign(errno, boost::system::system_category());
  }
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(kBacklog, ec);
  if (ec) {
    error = "cannot bind " + where + ": " + ec.message();
    return false;
  }
  return true;
}

void Accept(Core& core, Listener& listener) {
  listener.acceptor.async_accept(
      asio::make_strand(core.io), [&core, &listener](ErrorCode ec, tcp::socket socket) {
        if (core.stopping || !listener.acceptor.is_open()) return;
        if (ec) {
          // Out of descriptors: make room and try again shortly rather than spin.
          if (ec == asio::error::no_descriptors || ec.value() == ENFILE) {
            core.EvictOne();
            listener.retry.expires_after(kAcceptRetry);
            listener.retry.async_wait([&core, &listener](ErrorCode wait) {
              if (!wait) Accept(core, listener);
            });
            return;
          }
          return Accept(core, listener);
        }
        ErrorCode ignored;
        auto peer = socket.remote_endpoint(ignored);
        if (ignored || !core.TakeRoom()) {
          if (!ignored) core.refused.Increment();
          socket.close(ignored);
          return Accept(core, listener);
        }
        socket.set_option(tcp::no_delay(true), ignored);
        if (listener.tls) {
          using TlsStream = ssl::stream<tcp::socket>;
          std::make_shared<Session<TlsStream>>(
              core, listener, TlsStream(std::move(socket), *core.tls), ToIp(peer.address()))
              ->Start();
        } else {
          std::make_shared<Session<tcp::socket>>(core, listener, std::move(socket),
                                                 ToIp(peer.address()))
              ->Start();
        }
        Accept(core, listener);
      });
}

HttpHandler MetricsHandler(metrics::Registry& registry) {
  return [&registry](const HttpRequest& req, HttpResponse& res) {
    if (req.path != "/metrics") return SetJsonError(res, 404, "not_found", "no such route");
    if (req.method != "GET" && req.method != "HEAD") {
      res.SetHeader("Allow", "GET");
      return SetJsonError(res, 405, "method_not_allowed", "this path answers GET");
    }
    res.content_type = "text/plain; version=0.0.4";
    res.body = registry.Render();
  };
}

bool LoadTls(Core& core, std::string& error) {
  const HttpServerConfig& c = core.config;
  if (c.tls_cert.empty() && c.tls_key.empty()) return true;
  if (c.tls_cert.empty() || c.tls_key.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  for (const auto& [flag, path] : {std::pair{"--tls-cert", c.tls_cert}, {"--tls-key", c.tls_key}}) {
    if (access(path.c_str(), R_OK) != 0) {
      error = std::string(flag) + " " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  core.tls.emplace(ssl::context::tls_server);
  ErrorCode ec;
  core.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                            ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                            ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                        ec);
  if (!ec) core.tls->use_certificate_chain_file(c.tls_cert, ec);
  if (ec) {
    error = "--tls-cert " + c.tls_cert + ": " + ec.message();
    return false;
  }
  core.tls->use_private_key_file(c.tls_key, ssl::context::pem, ec);
  if (ec) {
    error = "--tls-key " + c.tls_key + ": " + ec.message();
    return false;
  }
  // An idle TLS connection gives its record buffers back.
  SSL_CTX_set_mode(core.tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
  return true;
}

}  // namespace

struct HttpServer::Impl {
  explicit Impl(HttpServerConfig config) : core(std::move(config)) {}

  Core core;
  std::vector<std::unique_ptr<Listener>> listeners;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> io_threads;
  int port = 0;
  int metrics_port = -1;
  bool stopped = false;
};

std::unique_ptr<HttpServer> HttpServer::Start(HttpServerConfig config, std::string& error) {
  auto impl = std::make_unique<Impl>(std::move(config));
  Core& core = impl->core;
  const HttpServerConfig& c = core.config;
  size_t files = RaiseOpenFileLimit();
  if (!LoadTls(core, error)) return nullptr;
  size_t by_files = files > 2 * kDescriptorReserve ? files - kDescriptorReserve : files / 2;
  core.max_connections = c.limits.max_connections > 0 ? c.limits.max_connections
                         : core.tls ? std::min(by_files, kConnectionMemory / kTlsConnectionBytes)
                                    : by_files;

  auto listen = [&](const std::string& host, int port, bool reuse_port, bool tls,
                    HttpHandler handler, bool main) -> int {
    auto listener = std::make_unique<Listener>(core.io);
    listener->tls = tls;
    listener->main = main;
    listener->handler = std::move(handler);
    if (!Bind(core, *listener, host, port, reuse_port, error)) return -1;
    int bound = listener->acceptor.local_endpoint().port();
    impl->listeners.push_back(std::move(listener));
    return bound;
  };
  impl->port = listen(c.host, c.port, c.reuse_port, core.tls.has_value(), c.handler, true);
  if (impl->port < 0) return nullptr;
  if (c.metrics_port >= 0) {
    impl->metrics_port =
        listen(c.metrics_host, c.metrics_port, false, false, MetricsHandler(core.registry), false);
    if (impl->metrics_port < 0) {
      error = "metrics endpoint: " + error;
      return nullptr;
    }
  }

  core.workers.emplace(std::max(1, c.workers), core.queued);
  core.inline_limit = std::max(1, c.io_threads) - 1;
  impl->work.emplace(core.io.get_executor());
  for (auto& listener : impl->listeners) Accept(core, *listener);
  for (int i = 0; i < std::max(1, c.io_threads); ++i) {
    impl->io_threads.emplace_back([&io = core.io] {
      while (true) {
        try {
          io.run();
          return;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "veinstrike-server: I/O thread: %s\n", e.what());
        }
      }
    });
  }
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::port() const { return impl_->port; }
int HttpServer::metrics_port() const { return impl_->metrics_port; }

void HttpServer::Stop(std::chrono::milliseconds grace) {
  if (impl_->stopped) return;
  impl_->stopped = true;
  Core& core = impl_->core;
  core.stopping = true;
  asio::post(core.io, [this] {
    for (auto& listener : impl_->listeners) {
      ErrorCode ec;
      listener->acceptor.close(ec);
      listener->retry.cancel();
    }
  });
  auto wait_closed = [&core](std::chrono::milliseconds limit) {
    std::unique_lock lock(core.mutex);
    core.closed.wait_for(lock, limit, [&core] { return core.open == 0; });
  };
  for (auto& session : core.Sessions()) session->StopGently();
  wait_closed(grace);
  for (auto& session : core.Sessions()) session->ForceClose();
  wait_closed(std::chrono::seconds(1));
  core.workers->Stop();  // every handler has returned
  impl_->work.reset();
  core.io.stop();
  for (std::thread& t : impl_->io_threads) t.join();
}

size_t RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<size_t>(limit.rlim_cur);
}

}  // namespace vs_server
