// veinstrike-load: many clients of the game server from one process, as scripts/capacity runs
// them. Game players keep one connection alive and, once a period (a minute), post their score
// and 1.5 s after its answer read the top 50, their stats and their place, one after another, as
// the game's client does; idle clients ask once and then hold their connection open; slow clients
// trickle a header byte at a time and never finish; a probe opens a fresh connection at a steady
// pace and asks for /v1/health. Latencies count from a request's first byte written (or from the
// connect, when a request needs a new connection) to its answer's last byte read. The report is
// one JSON object on stdout.
// Asio 1.74's awaitable uses std::exchange without including its header.
#include <utility>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct Settings {
  std::string host = "127.0.0.1";
  int port = 0;
  std::vector<std::string> sources;  // local addresses to connect from, in turn
  int players = 0;
  std::string tokens;  // "player_id secret token" lines, as veinstrike-seed --list writes them
  double period = 60;
  double read_delay = 1.5;
  double ramp = 60;  // players start spread over this many seconds
  int idle = 0;
  int slow = 0;
  double slow_interval = 1;
  double probe_interval = 0;  // seconds; 0: no probe
  double duration = 60;       // measured, after the ramp
  double timeout = 5;
};

// Latencies of one kind of request, in the measured window.
struct Tally {
  std::vector<float> millis;
  int64_t errors = 0;    // a non-2xx answer, or a connection that failed
  int64_t timeouts = 0;  // no whole answer within the timeout

  std::string Json() const {
    std::vector<float> sorted = millis;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
      return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, size_t(q * sorted.size()))];
    };
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"answers\": %zu, \"errors\": %lld, \"timeouts\": %lld, \"p50_ms\": %.2f, "
                  "\"p99_ms\": %.2f, \"max_ms\": %.2f}",
                  sorted.size(), static_cast<long long>(errors), static_cast<long long>(timeouts),
                  at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back());
    return text;
  }
};

struct Run {
  Settings settings;
  asio::io_context io;
  std::vector<std::string> tokens;
  Clock::time_point start, measure_from, end;
  Tally players, probes;
  int64_t reconnects = 0;       // a kept connection found closed by the server
  int64_t idle_open = 0;        // idle connections open now
  int64_t idle_closed = 0;      // idle connections the server closed (then opened again)
  int64_t slow_reconnects = 0;  // slow connections the server closed, opened again
  int64_t connect_failures = 0;
  size_t next_source = 0;

  bool Measuring(Clock::time_point t) const { return t >= measure_from && t < end; }
};

awaitable<void> Sleep(Clock::time_point until) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_at(until);
  boost::system::error_code ec;
  co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
}

// A connection from the next source address; closed when it fails.
awaitable<bool> Connect(Run& run, tcp::socket& socket) {
  boost::system::error_code ec;
  socket.close(ec);
  auto target = tcp::endpoint(asio::ip::make_address(run.settings.host), run.settings.port);
  socket.open(target.protocol(), ec);
  if (!run.settings.sources.empty()) {
    // The port is chosen at connect, per destination, so one source holds more than 28k.
    int yes = 1;
    setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    const std::string& source =
        run.settings.sources[run.next_source++ % run.settings.sources.size()];
    socket.bind(tcp::endpoint(asio::ip::make_address(source), 0), ec);
  }
  if (!ec) co_await socket.async_connect(target, asio::redirect_error(use_awaitable, ec));
  if (!ec) socket.set_option(tcp::no_delay(true), ec);
  if (ec) {
    ++run.connect_failures;
    socket.close(ec);
    co_return false;
  }
  co_return true;
}

// Whether the server has closed this kept connection while it was idle.
bool ClosedByPeer(tcp::socket& socket) {
  if (!socket.is_open()) return true;
  char byte;
  return recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

enum class Result { kOk, kError, kTimeout, kStale };

// One request and its answer on `socket`, within `timeout`; the socket is closed on a failure.
awaitable<Result> Exchange(tcp::socket& socket, const std::string& request, double timeout,
                           int& status) {
  // The watchdog's handler may run after this frame is gone: it checks `done` first.
  struct Watch {
    bool done = false;
    bool fired = false;
  };
  auto watch = std::make_shared<Watch>();
  asio::steady_timer watchdog(socket.get_executor());
  watchdog.expires_after(std::chrono::duration_cast<Clock::duration>(Seconds(timeout)));
  watchdog.async_wait([watch, &socket](boost::system::error_code ec) {
    if (ec || watch->done) return;
    watch->fired = true;
    socket.close(ec);
  });
  boost::system::error_code ec;
  std::string buffer;
  size_t got = 0;
  co_await asio::async_write(socket, asio::buffer(request),
                             asio::redirect_error(use_awaitable, ec));
  if (!ec)
    got = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n",
                                          asio::redirect_error(use_awaitable, ec));
  if (!ec) {
    status = std::atoi(buffer.c_str() + 9);
    std::string head = buffer.substr(0, got);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = head.find("\r\ncontent-length:");
    size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
    if (buffer.size() < got + length)
      co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                asio::transfer_exactly(got + length - buffer.size()),
                                asio::redirect_error(use_awaitable, ec));
    if (!ec && head.find("\r\nconnection: close") != std::string::npos) socket.close(ec);
  }
  watch->done = true;
  watchdog.cancel();
  if (watch->fired) co_return Result::kTimeout;
  if (ec) {
    socket.close(ec);
    co_return buffer.empty() ? Result::kStale : Result::kError;
  }
  co_return status >= 200 && status < 300 ? Result::kOk : Result::kError;
}

// A request on a kept connection, opening a new one when the server closed it meanwhile (as an
// HTTP client's pool does), and once more when it turns out closed only as the request goes.
awaitable<void> Ask(Run& run, tcp::socket& socket, const std::string& request, Tally& tally) {
  const Clock::time_point began = Clock::now();
  Result result = Result::kStale;
  int status = 0;
  for (int attempt = 0; attempt < 2 && result == Result::kStale; ++attempt) {
    if (ClosedByPeer(socket)) {
      if (attempt == 0 && socket.is_open()) ++run.reconnects;
      if (!co_await Connect(run, socket)) {
        result = Result::kError;
        break;
      }
    }
    result = co_await Exchange(socket, request, run.settings.timeout, status);
  }
  if (!run.Measuring(began)) co_return;
  if (result == Result::kTimeout)
    ++tally.timeouts;
  else if (result != Result::kOk)
    ++tally.errors;
  else
    tally.millis.push_back(std::chrono::duration<float, std::milli>(Clock::now() - began).count());
}

std::string Request(const std::string& method, const std::string& target, const std::string& token,
                    const std::string& body = "") {
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: game\r\n";
  if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
  if (method == "POST")
    text +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

awaitable<void> Player(Run& run, int index, double offset) {
  const Settings& s = run.settings;
  const std::string& token = run.tokens[index % run.tokens.size()];
  tcp::socket socket(co_await asio::this_coro::executor);
  const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(s.period));
  const auto first = run.start + std::chrono::duration_cast<Clock::duration>(Seconds(offset));
  const std::string reads[] = {
      Request("GET", "/v1/leaderboards/Gold?start=0&count=50", token),
      Request("GET", "/v1/stats", token),
      Request("GET", "/v1/leaderboards/Gold/around-me?count=1", token),
  };
  // Above every seeded score, one more each minute: every post is a real write.
  for (int64_t minute = 0;; ++minute) {
    co_await Sleep(first + minute * period);
    if (Clock::now() >= run.end) break;
    const int64_t gold = 3'000'000 + 10'000 + (index * 7 + minute) % 89'990;
    co_await Ask(run, socket,
                 Request("POST", "/v1/stats", token,
                         "{\"name\":\"Gold\",\"value\":" + std::to_string(gold) + "}"),
                 run.players);
    co_await Sleep(Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(Seconds(s.read_delay)));
    for (const std::string& read : reads) co_await Ask(run, socket, read, run.players);
  }
}

// Asks once and holds the connection idle; a server that closes it finds it back at once, as a
// crowd of idle clients would come back.
awaitable<void> IdleClient(Run& run) {
  tcp::socket socket(co_await asio::this_coro::executor);
  for (bool again = false; Clock::now() < run.end; again = true) {
    if (again) co_await Sleep(Clock::now() + std::chrono::milliseconds(100));
    if (!co_await Connect(run, socket)) continue;
    int status = 0;
    if (co_await Exchange(socket, Request("GET", "/v1/health", ""), run.settings.timeout, status) !=
        Result::kOk)
      continue;
    ++run.idle_open;
    char byte;
    boost::system::error_code ec;
    co_await socket.async_read_some(asio::buffer(&byte, 1),
                                    asio::redirect_error(use_awaitable, ec));
    --run.idle_open;
    if (Clock::now() < run.end) ++run.idle_closed;
  }
}

awaitable<void> SlowClient(Run& run) {
  tcp::socket socket(co_await asio::this_coro::executor);
  const auto interval =
      std::chrono::duration_cast<Clock::duration>(Seconds(run.settings.slow_interval));
  while (Clock::now() < run.end) {
    if (!co_await Connect(run, socket)) co_return;
    boost::system::error_code ec;
    const std::string start = "GET /v1/health HTTP/1.1\r\nHost: game\r\nX-Slow: ";
    co_await asio::async_write(socket, asio::buffer(start),
                               asio::redirect_error(use_awaitable, ec));
    while (!ec && Clock::now() < run.end) {
      co_await Sleep(Clock::now() + interval);
      co_await asio::async_write(socket, asio::buffer("a", 1),
                                 asio::redirect_error(use_awaitable, ec));
    }
    if (Clock::now() < run.end) ++run.slow_reconnects;
  }
}

awaitable<void> Probe(Run& run) {
  tcp::socket socket(co_await asio::this_coro::executor);
  co_await Ask(run, socket, Request("GET", "/v1/health", ""), run.probes);
}

awaitable<void> Prober(Run& run) {
  const auto interval =
      std::chrono::duration_cast<Clock::duration>(Seconds(run.settings.probe_interval));
  for (auto at = run.start; at < run.end; at += interval) {
    co_await Sleep(at);
    asio::co_spawn(run.io, Probe(run), asio::detached);
  }
}

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--host")
      s.host = value;
    else if (flag == "--port")
      s.port = std::stoi(value);
    else if (flag == "--tokens")
      s.tokens = value;
    else if (flag == "--players")
      s.players = std::stoi(value);
    else if (flag == "--period")
      s.period = std::stod(value);
    else if (flag == "--read-delay")
      s.read_delay = std::stod(value);
    else if (flag == "--ramp")
      s.ramp = std::stod(value);
    else if (flag == "--idle")
      s.idle = std::stoi(value);
    else if (flag == "--slow")
      s.slow = std::stoi(value);
    else if (flag == "--slow-interval")
      s.slow_interval = std::stod(value);
    else if (flag == "--probe-interval")
      s.probe_interval = std::stod(value);
    else if (flag == "--duration")
      s.duration = std::stod(value);
    else if (flag == "--timeout")
      s.timeout = std::stod(value);
    else if (flag == "--sources") {
      for (size_t at = 0; at <= value.size();) {
        size_t comma = std::min(value.find(',', at), value.size());
        s.sources.push_back(value.substr(at, comma - at));
        at = comma + 1;
      }
    } else {
      std::cerr << "veinstrike-load: unknown option " << flag << "\n";
      return false;
    }
  }
  if (argc % 2 == 0 || s.port <= 0 || (s.players > 0 && s.tokens.empty())) {
    std::cerr << "usage: veinstrike-load --port PORT [--host H] [--sources A,B] [--players N "
                 "--tokens FILE [--period S] [--read-delay S] [--ramp S]] [--idle N] [--slow N "
                 "[--slow-interval S]] [--probe-interval S] [--duration S] [--timeout S]\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  if (!Parse(argc, argv, run.settings)) return 2;
  const Settings& s = run.settings;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (s.players > 0) {
    std::ifstream in(s.tokens);
    for (std::string id, secret, token; in >> id >> secret >> token;) run.tokens.push_back(token);
    if (run.tokens.empty()) {
      std::cerr << "veinstrike-load: no tokens in " << s.tokens << "\n";
      return 1;
    }
  }
  // The players start spread over the ramp, then every client is measured for the duration.
  const double warmup = std::max(s.ramp, s.players > 0 ? s.period : 0.0) + 1;
  run.start = Clock::now();
  run.measure_from = run.start + std::chrono::duration_cast<Clock::duration>(Seconds(warmup));
  run.end = run.measure_from + std::chrono::duration_cast<Clock::duration>(Seconds(s.duration));
  std::mt19937 random(12345);
  for (int i = 0; i < s.idle; ++i) asio::co_spawn(run.io, IdleClient(run), asio::detached);
  for (int i = 0; i < s.slow; ++i) asio::co_spawn(run.io, SlowClient(run), asio::detached);
  std::uniform_real_distribution<double> jitter(0, 1);
  for (int i = 0; i < s.players; ++i)
    asio::co_spawn(run.io, Player(run, i, s.ramp * (i + jitter(random)) / s.players),
                   asio::detached);
  if (s.probe_interval > 0) asio::co_spawn(run.io, Prober(run), asio::detached);
  asio::steady_timer stop(run.io);
  stop.expires_at(run.end + std::chrono::seconds(static_cast<int>(s.timeout) + 1));
  int64_t idle_at_end = 0;
  stop.async_wait([&](boost::system::error_code) {
    idle_at_end = run.idle_open;
    run.io.stop();
  });
  run.io.run();
  std::printf(
      "{\"players\": %s, \"probes\": %s, \"reconnects\": %lld, \"connect_failures\": %lld, "
      "\"idle_open_at_end\": %lld, \"idle_closed\": %lld, \"slow_reconnects\": %lld, "
      "\"measured_seconds\": %.1f}\n",
      run.players.Json().c_str(), run.probes.Json().c_str(), static_cast<long long>(run.reconnects),
      static_cast<long long>(run.connect_failures), static_cast<long long>(idle_at_end),
      static_cast<long long>(run.idle_closed), static_cast<long long>(run.slow_reconnects),
      s.duration);
  return 0;
}
