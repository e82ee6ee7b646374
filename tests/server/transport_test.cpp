// The HTTP transport of the real veinstrike-server, attacked as a public server would be:
// bodies that hide a request, bodies and headers without end, slow and idle clients, signals,
// forwarded addresses, TLS, the connection cap and the metrics endpoint. VS_SERVER_UNDER_TEST
// names another server binary to run these against (an older build, to see them fail there).
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../support/raw_http.h"
#include "../support/server_process.h"

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using test_support::BodyOf;
using test_support::HeaderOf;
using test_support::RawSocket;
using test_support::StatusOf;

const char* ServerBinary() {
  const char* other = std::getenv("VS_SERVER_UNDER_TEST");
  return other != nullptr ? other : VS_SERVER_BINARY;
}

std::vector<std::string> NoLimits(std::vector<std::string> more = {}) {
  std::vector<std::string> flags = {"--rate-ip",      "0", "--rate-register", "0",
                                    "--rate-account", "0"};
  flags.insert(flags.end(), more.begin(), more.end());
  return flags;
}

const std::string kHealth = "GET /v1/health HTTP/1.1\r\nHost: t\r\n\r\n";

// Whether an answer is a refusal in the server's JSON form with this status.
testing::AssertionResult IsJsonRefusal(const std::string& answer, int status) {
  json body = json::parse(BodyOf(answer), nullptr, false);
  if (StatusOf(answer) != status || body.is_discarded() || !body.contains("code") ||
      !body.contains("message"))
    return testing::AssertionFailure()
           << "wanted a " << status << " JSON error, got " << answer.substr(0, 300);
  return testing::AssertionSuccess();
}

class Transport : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vs_transport_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  void Start(const std::vector<std::string>& flags = NoLimits()) {
    server_.reset();
    server_ = std::make_unique<test_support::ServerProcess>(ServerBinary(), dir_, 0, flags);
    ASSERT_TRUE(server_->running()) << server_->output();
  }
  RawSocket Connect(const std::string& source = "") {
    return RawSocket(server_->port(), "127.0.0.1", source);
  }
  std::string Ask(const std::string& request, const std::string& source = "") {
    RawSocket socket = Connect(source);
    socket.Send(request);
    return socket.ReadAnswer();
  }
  std::string Log() {
    std::ifstream in(dir_ / "requests.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The server's peak resident memory so far, in KiB.
  long PeakKib() {
    std::ifstream status("/proc/" + std::to_string(server_->pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }
  std::string SignInToken() {
    httplib::Client client("127.0.0.1", server_->port());
    auto guest = client.Post("/v1/guests", "", "application/json");
    if (!guest || guest->status != 201) return "";
    json g = json::parse(guest->body);
    auto session = client.Post("/v1/sessions",
                               json{{"player_id", g["player_id"]}, {"secret", g["secret"]}}.dump(),
                               "application/json");
    return session && session->status == 200 ? json::parse(session->body)["token"] : "";
  }

  std::filesystem::path dir_;
  std::unique_ptr<test_support::ServerProcess> server_;
};

// A server that reads only what its first read of the socket took, and parses the rest of an
// unread body as the next request, runs whatever a client hides there; through a proxy that
// reuses its connections the next request on it is another player's.
TEST_F(Transport, AnUnreadBodyNeverRunsAsTheNextRequest) {
  const std::string hidden = "GET /v1/nothing HTTP/1.1\r\nHost: t\r\n\r\n";
  // The hidden request starts just past the first 4 KiB of the stream.
  auto with_length = [&](const std::string& start) {
    std::string head = start + "Content-Length: 4000\r\n\r\n";
    std::string body = std::string(4096 - head.size(), 'x') + hidden;
    return start + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  auto chunked = [&](const std::string& start) {
    std::string head = start + "Transfer-Encoding: chunked\r\n\r\n1000\r\n";
    std::string data = std::string(4096 - head.size(), 'x') + hidden;
    data.resize(4096, 'x');
    return head + data + "\r\n0\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    std::string request;
    int status;
  };
  const std::string get = "GET /v1/health HTTP/1.1\r\nHost: t\r\n";
  const Case cases[] = {
      {"a GET's body", NoLimits(), with_length(get), 200},
      {"a chunked GET body", NoLimits(), chunked(get), 200},
      {"a body refused without a token", NoLimits(),
       with_length("POST /v1/stats HTTP/1.1\r\nHost: t\r\n"), 401},
      {"a body refused by the rate limit",
       {"--rate-ip", "0.01", "--rate-register", "0", "--rate-account", "0"},
       with_length("PUT /v1/saves/mysave HTTP/1.1\r\nHost: t\r\n"),
       429},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.flags);
    if (c.status == 429) {
      ASSERT_EQ(StatusOf(Ask(kHealth)), 200);  // spends the only token
    }
    RawSocket socket = Connect();
    ASSERT_TRUE(socket.Send(c.request));
    std::string first = socket.ReadAnswer();
    EXPECT_EQ(StatusOf(first), c.status) << first;
    // The connection goes on clean, or is closed: the next request gets the one answer, if
    // any, and the hidden request none.
    socket.Send(kHealth);
    std::vector<std::string> more;
    for (std::string next; !(next = socket.ReadAnswer(300ms)).empty();) more.push_back(next);
    EXPECT_LE(more.size(), 1u) << "the hidden request ran: " << more.front();
    for (const std::string& next : more) EXPECT_NE(StatusOf(next), 404) << next;
  }
}

TEST_F(Transport, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
  Start();
  struct Case {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"length and chunked",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n"
       "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       400},
      {"two lengths",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\n",
       400},
      {"a coding before chunked",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       400},
      {"chunked not last",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", 400},
      {"a space before the colon",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\nContent-Length : 5\r\n\r\n", 400},
      {"an unknown expectation", "POST /v1/guests HTTP/1.1\r\nHost: t\r\nExpect: tea\r\n\r\n", 417},
      {"a target that is not a path", "GET http://t/v1/health HTTP/1.1\r\nHost: t\r\n\r\n", 400},
      {"a bad escape in the path", "GET /v1/%zz HTTP/1.1\r\nHost: t\r\n\r\n", 400},
      {"HTTP/1.1 without a Host", "GET /v1/health HTTP/1.1\r\n\r\n", 400},
      {"two Hosts", "GET /v1/health HTTP/1.1\r\nHost: t\r\nHost: u\r\n\r\n", 400},
      {"two Hosts in HTTP/1.0", "GET /v1/health HTTP/1.0\r\nHost: t\r\nHost: u\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocket socket = Connect();
    socket.Send(c.request);
    EXPECT_TRUE(IsJsonRefusal(socket.ReadAnswer(), c.status));
    EXPECT_TRUE(socket.ClosedWithin(3s));
  }
}

std::string BrotliOfZeros(size_t size) {
  BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, 1);
  std::string out, zeros(1 << 20, '\0');
  uint8_t buffer[1 << 16];
  for (size_t fed = 0; fed <= size;) {
    bool last = fed == size;
    size_t in_left = last ? 0 : zeros.size();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(zeros.data());
    do {
      size_t out_left = sizeof buffer;
      uint8_t* next = buffer;
      BrotliEncoderCompressStream(state, last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS,
                                  &in_left, &in, &out_left, &next, nullptr);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - out_left);
    } while (in_left > 0 || BrotliEncoderHasMoreOutput(state) ||
             (last && !BrotliEncoderIsFinished(state)));
    if (last) break;
    fed += zeros.size();
  }
  BrotliEncoderDestroyInstance(state);
  return out;
}

// Each attack streams until the server stops reading; none may grow it by more than a little,
// and each is refused in the JSON form before any sign-in.
TEST_F(Transport, MemoryStaysBoundedWhateverAClientSends) {
  Start();
  const std::string bomb = BrotliOfZeros(size_t{256} << 20);
  struct Attack {
    const char* name;
    std::string head;
    std::string repeat;  // sent over and over, up to 256 MiB in all
    int status;
  };
  const Attack attacks[] = {
      {"a 256 MiB chunked body",
       "POST /v1/stats HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n",
       "100000\r\n" + std::string(1 << 20, 'a') + "\r\n", 413},
      {"256 MiB after a POST without a length", "POST /v1/stats HTTP/1.1\r\nHost: t\r\n\r\n",
       std::string(1 << 20, 'a'), 401},
      {"a 64 MiB header line",
       "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Long: ", std::string(1 << 20, 'a'), 431},
      {"a million headers", "GET /v1/health HTTP/1.1\r\nHost: t\r\n",
       [] {
         std::string lines;
         for (int i = 0; i < 20000; ++i) lines += "a: b\r\n";
         return lines;
       }(),
       431},
      {"a brotli body of 256 MiB unpacked",
       "POST /v1/sessions HTTP/1.1\r\nHost: t\r\nContent-Type: "
       "application/json\r\nContent-Encoding: br\r\n"
       "Content-Length: " +
           std::to_string(bomb.size()) + "\r\n\r\n" + bomb,
       "", 415},
  };
  const long before = PeakKib();
  for (const Attack& a : attacks) {
    SCOPED_TRACE(a.name);
    RawSocket socket = Connect();
    std::atomic<bool> sending{true};
    std::thread sender([&] {
      if (!socket.Send(a.head) || a.repeat.empty()) return;
      for (size_t sent = 0; sent < (size_t{256} << 20) && sending; sent += a.repeat.size())
        if (!socket.Send(a.repeat)) return;
    });
    std::string answer = socket.ReadAnswer(20s);
    sending = false;
    shutdown(socket.fd(), SHUT_RDWR);
    sender.join();
    EXPECT_TRUE(IsJsonRefusal(answer, a.status));
  }
  EXPECT_EQ(StatusOf(Ask(kHealth)), 200);
  EXPECT_LT(PeakKib() - before, 32 * 1024) << "KiB grown, peak to peak";
}

// Connections that trickle their headers or sit idle between requests cost memory, not a
// worker: with two workers, hundreds of them leave an honest request its answer.
TEST_F(Transport, SlowAndIdleClientsHoldNoWorker) {
  Start(NoLimits({"--threads", "2"}));
  std::vector<RawSocket> held;
  for (int i = 0; i < 300; ++i) {
    held.push_back(Connect());
    ASSERT_TRUE(held.back().Send("GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Slow: "));
  }
  for (int i = 0; i < 300; ++i) {
    held.push_back(Connect());
    held.back().Send(kHealth);
    ASSERT_EQ(StatusOf(held.back().ReadAnswer(3s)), 200) << "idle connection " << i;
  }
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(3, 0);
  auto res = client.Get("/v1/health");
  ASSERT_TRUE(res) << "no answer while slow and idle clients are connected";
  EXPECT_EQ(res->status, 200);
}

// The game posts its score and reads the board a moment later on one kept-alive connection,
// every minute; between bursts the connection sits idle, and must not hold a worker then.
TEST_F(Transport, KeptAliveGameClientsAreAllAnswered) {
  Start(NoLimits({"--threads", "2"}));
  const std::string token = SignInToken();
  ASSERT_FALSE(token.empty());
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  const std::string post_body = R"({"name":"Gold","value":1})";
  const std::string requests[] = {
      "POST /v1/stats HTTP/1.1\r\nHost: t\r\n" + auth +
          "Content-Type: application/json\r\nContent-Length: " + std::to_string(post_body.size()) +
          "\r\n\r\n" + post_body,
      "GET /v1/leaderboards/Gold?start=0&count=50 HTTP/1.1\r\nHost: t\r\n\r\n",
      "GET /v1/stats HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n",
      "GET /v1/leaderboards/Gold/around-me?count=1 HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n",
  };
  std::vector<RawSocket> players;
  for (int i = 0; i < 400; ++i) players.push_back(Connect());
  for (const std::string& request : requests) {
    for (RawSocket& player : players) ASSERT_TRUE(player.Send(request));
    auto until = std::chrono::steady_clock::now() + 10s;
    for (size_t i = 0; i < players.size(); ++i) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      ASSERT_EQ(StatusOf(players[i].ReadAnswer(std::max(left, 1ms))), 200)
          << "player " << i << ": " << request.substr(0, request.find('\r'));
    }
    std::this_thread::sleep_for(200ms);  // the game's pause between its post and its reads
  }
}

TEST_F(Transport, SigtermCompletesWhileAClientTrickles) {
  Start();
  RawSocket slow = Connect();
  ASSERT_TRUE(slow.Send("GET /v1/health HTTP/1.1\r\nHost: t\r\n"));
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling && slow.Send("X")) std::this_thread::sleep_for(50ms);
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server_->StopWithin(5s), 0) << "still running 5 s after SIGTERM";
  trickling = false;
  trickle.join();
}

TEST_F(Transport, ClientsThatSendNothingMoreAreAnsweredAtOnce) {
  Start();
  struct Case {
    const char* name;
    std::string request;
    bool half_close;
    int status;
  } cases[] = {
      {"a whole request, then a half-close",
       "POST /v1/guests HTTP/1.1\r\nHost: t\r\n"
       "Content-Length: 0\r\n\r\n",
       true, 201},
      {"a POST with neither length nor chunks", "POST /v1/sessions HTTP/1.1\r\nHost: t\r\n\r\n",
       false, 400},
      {"a POST with neither, half-closed", "POST /v1/guests HTTP/1.1\r\nHost: t\r\n\r\n", true,
       201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocket socket = Connect();
    socket.Send(c.request);
    if (c.half_close) socket.ShutdownWrite();
    EXPECT_EQ(StatusOf(socket.ReadAnswer(3s)), c.status);
  }
}

TEST_F(Transport, SighupReopensTheLogAndKeepsServing) {
  Start();
  ASSERT_EQ(StatusOf(Ask(kHealth)), 200);
  std::filesystem::rename(dir_ / "requests.log", dir_ / "requests.log.1");  // as logrotate does
  kill(server_->pid(), SIGHUP);
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(StatusOf(Ask("GET /v1/nothing HTTP/1.1\r\nHost: t\r\n\r\n")), 404) << "the server died";
  std::ifstream old(dir_ / "requests.log.1");
  std::string rotated((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  EXPECT_NE(rotated.find("GET /v1/health 200"), std::string::npos) << rotated;
  EXPECT_EQ(Log().rfind("GET /v1/nothing 404", 0), 0u) << Log();
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(Transport, ClientTextInTheLogCannotForgeALine) {
  Start();
  Ask("GET /v1/a%0AGET%20/v1/forged%20200%201%201 HTTP/1.1\r\nHost: t\r\n\r\n");
  Ask("GET /v1/b%1B[31m%5Cx0A HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(StatusOf(Ask(kHealth)), 200);
  std::vector<std::string> lines;
  std::istringstream log(Log());
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << Log();
  EXPECT_EQ(lines[0].rfind("GET /v1/a\\x0AGET\\x20/v1/forged\\x20200\\x201\\x201 404 ", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("GET /v1/b\\x1B[31m\\x5Cx0A 404 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("GET /v1/health 200 ", 0), 0u) << lines[2];
}

// Behind a trusted proxy the client it names is counted; an IPv6 /64 is one client, and so is
// an IPv4 address and its IPv4-mapped form. Each row is one budget of one request.
TEST_F(Transport, RateLimitsCountTheClientATrustedProxyNames) {
  Start({"--rate-ip", "0.01", "--rate-register", "0", "--rate-account", "0", "--trusted-proxy",
         "127.0.0.1"});
  struct Case {
    const char* name;
    std::string first, second;  // X-Forwarded-For of two requests
    bool second_refused;
  } cases[] = {
      {"two clients", "198.51.100.1", "198.51.100.2", false},
      {"an address and its mapped form", "203.0.113.9", "::ffff:203.0.113.9", true},
      {"one IPv6 /64", "2001:db8:1:2::1", "2001:db8:1:2:ffff::9", true},
      {"two IPv6 /64s", "2001:db8:1:3::1", "2001:db8:1:4::1", false},
      {"a hop forged left of the proxy's", "1.1.1.1, 198.51.100.7", "2.2.2.2, 198.51.100.7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ask = [&](const std::string& forwarded) {
      return StatusOf(
          Ask("GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Forwarded-For: " + forwarded + "\r\n\r\n"));
    };
    EXPECT_EQ(ask(c.first), 200);
    EXPECT_EQ(ask(c.second), c.second_refused ? 429 : 200);
  }
}

// Without a trusted proxy, forwarded headers are the client's own words; and every loopback
// address, IPv4 or IPv6, is the one machine it is.
TEST_F(Transport, OneMachineIsOneBucketWhateverItsAddressOrHeaders) {
  Start({"--host", "::", "--rate-ip", "0.01", "--rate-register", "0", "--rate-account", "0"});
  ASSERT_EQ(StatusOf(Ask(kHealth)), 200);
  struct Case {
    const char* name;
    std::string host, source, request;
  } cases[] = {
      {"another loopback address", "127.0.0.1", "127.0.0.2", kHealth},
      {"a third one", "127.0.0.1", "127.0.0.3", kHealth},
      {"IPv6 loopback", "::1", "", kHealth},
      {"a forged X-Forwarded-For", "127.0.0.1", "",
       "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Forwarded-For: 198.51.100.1\r\n\r\n"},
      {"a forged Forwarded", "127.0.0.1", "",
       "GET /v1/health HTTP/1.1\r\nHost: t\r\nForwarded: for=198.51.100.1\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocket socket(server_->port(), c.host, c.source);
    ASSERT_TRUE(socket.connected());
    socket.Send(c.request);
    EXPECT_EQ(StatusOf(socket.ReadAnswer()), 429);
  }
}

TEST_F(Transport, DeadlinesCloseSlowAndIdleConnections) {
  Start(NoLimits({"--header-timeout", "0.4", "--request-timeout", "0.8", "--idle-timeout", "0.4"}));
  struct Case {
    const char* name;
    std::string request;
    bool trickle;  // one more byte every 50 ms, which must not move the deadline
    int status;    // of the answer before the close; 0: closed without one
  } cases[] = {
      {"headers that stop", "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Slow: ", false, 408},
      {"headers that trickle", "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Slow: ", true, 408},
      {"a body that trickles",
       "PUT /v1/saves/mysave HTTP/1.1\r\nHost: t\r\nContent-Length: 1000\r\n\r\n", true, 408},
      {"a connection that never asks", "", false, 0},
      {"a kept-alive connection left idle", kHealth, false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocket socket = Connect();
    socket.Send(c.request);
    std::atomic<bool> trickling{c.trickle};
    std::thread trickle([&] {
      while (trickling && socket.Send("a")) std::this_thread::sleep_for(50ms);
    });
    std::string answer = socket.ReadAnswer(3s);
    if (c.status == 0)
      EXPECT_EQ(answer, "");
    else if (c.status == 200)
      EXPECT_EQ(StatusOf(answer), 200);
    else
      EXPECT_TRUE(IsJsonRefusal(answer, c.status));
    EXPECT_TRUE(socket.ClosedWithin(3s));
    trickling = false;
    trickle.join();
  }
}

TEST_F(Transport, AtTheCapTheLongestIdleConnectionMakesRoom) {
  Start(NoLimits({"--max-connections", "3"}));
  std::vector<RawSocket> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(Connect());
    idle.back().Send(kHealth);
    ASSERT_EQ(StatusOf(idle.back().ReadAnswer()), 200);
  }
  RawSocket newcomer = Connect();
  newcomer.Send(kHealth);
  EXPECT_EQ(StatusOf(newcomer.ReadAnswer()), 200);
  EXPECT_TRUE(idle[0].ClosedWithin(2s)) << "the longest idle one is closed";
  // Busy now: the 100 Continue says the server is reading each one's next request.
  const std::string kBusy =
      "POST /v1/guests HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
  for (int i = 1; i < 3; ++i) {
    idle[i].Send(kHealth);
    EXPECT_EQ(StatusOf(idle[i].ReadAnswer()), 200) << "connection " << i;
    idle[i].Send(kBusy);
    EXPECT_EQ(StatusOf(idle[i].ReadAnswer()), 100) << "connection " << i;
  }
  newcomer.Send(kBusy);
  EXPECT_EQ(StatusOf(newcomer.ReadAnswer()), 100);
  RawSocket refused = Connect();
  EXPECT_TRUE(refused.ClosedWithin(2s)) << "at the cap with none idle, a newcomer is closed";
}

TEST_F(Transport, TlsServesTheApiWithAGeneratedCertificate) {
  const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Start(NoLimits({"--tls-cert", cert, "--tls-key", key}));
  httplib::SSLClient client("127.0.0.1", server_->port());
  client.set_ca_cert_path(cert);
  client.enable_server_certificate_verification(true);
  auto guest = client.Post("/v1/guests", "", "application/json");
  ASSERT_TRUE(guest) << httplib::to_string(guest.error());
  EXPECT_EQ(guest->status, 201);
  auto health = client.Get("/v1/health");  // the same kept-alive connection
  ASSERT_TRUE(health);
  EXPECT_EQ(health->body, R"({"ok":true})");
  // Plain HTTP on the TLS port gets no answer.
  RawSocket plain = Connect();
  plain.Send(kHealth);
  EXPECT_EQ(StatusOf(plain.ReadAnswer(2s)), 0);

  server_.reset();
  for (const auto& flags : std::vector<std::vector<std::string>>{
           {"--tls-cert", cert, "--tls-key", cert},
           {"--tls-cert", (dir_ / "missing.pem").string(), "--tls-key", key},
           {"--tls-cert", cert}}) {
    test_support::ServerProcess refused(ServerBinary(), dir_, 0, flags);
    EXPECT_FALSE(refused.running()) << flags[1];
  }
}

TEST_F(Transport, MetricsCountRequestsRefusalsAndOpenConnections) {
  Start({"--metrics-port", "0", "--rate-ip", "0", "--rate-register", "1", "--rate-account", "0"});
  ASSERT_GT(server_->metrics_port(), 0);
  Ask(kHealth);
  Ask(kHealth);
  Ask("POST /v1/guests HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
  Ask("POST /v1/guests HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
  Ask("GET /v1/health HTTP/1.1\r\nHost: t\r\nX: " + std::string(20000, 'a') + "\r\n\r\n");
  EXPECT_EQ(StatusOf(Ask("GET /metrics HTTP/1.1\r\nHost: t\r\n\r\n")), 404)
      << "only on its own port";
  RawSocket held = Connect();
  held.Send("GET /v1/health HTTP/1.1\r\nHost: t\r\n");
  std::this_thread::sleep_for(200ms);  // the closed ones are counted out

  RawSocket scrape(server_->metrics_port());
  scrape.Send("GET /metrics HTTP/1.1\r\nHost: t\r\n\r\n");
  std::string answer = scrape.ReadAnswer();
  EXPECT_EQ(HeaderOf(answer, "content-type"), "text/plain; version=0.0.4");
  const std::string text = BodyOf(answer);
  for (const char* line : {
           "veinstrike_http_requests_total{route=\"GET /v1/health\",status=\"200\"} 2\n",
           "veinstrike_http_requests_total{route=\"POST /v1/guests\",status=\"201\"} 1\n",
           "veinstrike_http_requests_total{route=\"POST /v1/guests\",status=\"429\"} 1\n",
           "veinstrike_http_requests_total{route=\"none\",status=\"431\"} 1\n",
           "veinstrike_rate_limited_total{limit=\"registration\"} 1\n",
           "veinstrike_http_request_duration_seconds_count{route=\"GET /v1/health\"} 2\n",
           "veinstrike_http_open_connections 2\n",  // the held one and the scrape
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  scrape.Send("GET /other HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_TRUE(IsJsonRefusal(scrape.ReadAnswer(), 404));
}

TEST_F(Transport, ContinueHeadAndPipelinedRequests) {
  Start();
  RawSocket socket = Connect();
  socket.Send(
      "POST /v1/guests HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(StatusOf(socket.ReadAnswer()), 100);
  socket.Send("{}");
  EXPECT_EQ(StatusOf(socket.ReadAnswer()), 201);
  // A HEAD answer names a length and sends no body, so the next answer starts clean.
  socket.Send("HEAD /v1/health HTTP/1.1\r\nHost: t\r\n\r\n" + kHealth + kHealth);
  std::string head = socket.ReadAnswer(5s, true);
  EXPECT_EQ(BodyOf(head), "");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(BodyOf(socket.ReadAnswer()), R"({"ok":true})");
  // HTTP/1.0 closes unless asked to keep alive, and may leave the Host out.
  socket.Send("GET /v1/health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(HeaderOf(socket.ReadAnswer(), "connection"), "keep-alive");
  socket.Send("GET /v1/health HTTP/1.0\r\n\r\n");
  EXPECT_EQ(StatusOf(socket.ReadAnswer()), 200);
  EXPECT_TRUE(socket.ClosedWithin(2s));
}

}  // namespace
