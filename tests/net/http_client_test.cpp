// The threaded client against a real HTTP server on loopback: answers reach the game only inside
// Deliver(), on the caller's thread, and a missing server is an answer of status 0. Against a
// server that answers badly on purpose: every answer is bounded in size and time, and the client
// goes on serving the next request.
#include "net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../support/fault_server.h"

namespace {

using namespace std::chrono_literals;

// An HTTP server inside the test process that answers on its own threads. Declare it before the
// client in a test, so that it is destroyed after the client and outlives the requests.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Sends the request's Authorization back under another header name, which lets one exchange
      // check headers in both directions.
      res.set_header("X-Seen-Auth", req.get_header_value("Authorization"));
      res.set_content(req.body, "application/json");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // The delay keeps the request in flight long enough for a test to drop its client before the
      // answer exists.
      std::this_thread::sleep_for(200ms);
      res.status = 503;
      res.set_content(R"({"code":"busy"})", "application/json");
    });
    // Binding here, before the thread starts, settles the port, so url() is valid as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind() return; without it join() would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port that was free a moment ago: nothing listens there.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // sin_port is still 0, which asks the kernel to choose a port; getsockname() then reads the
  // choice back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// The method stays at the request's default, which must be GET for "/slow" to reach its handler.
HttpRequest Get(std::string path) {
  HttpRequest r;
  r.path = std::move(path);
  return r;
}

// Delivers until `done` holds or `limit` passes.
template <class F>
void DeliverUntil(HttpClient& client, F done, std::chrono::milliseconds limit = 2s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    client.WaitForAnswer(50ms);
    client.Deliver();
  }
}

TEST(HttpClient, AnswersArriveOnlyThroughDeliverOnTheCallersThread) {
  LoopbackServer server;
  std::unique_ptr<HttpClient> client = net::MakeHttpClient(server.url());
  ASSERT_TRUE(client);
  std::optional<HttpResponse> got;
  std::thread::id ran_on;
  HttpRequest r;
  r.method = "POST";
  r.path = "/echo";
  r.body = R"({"a":1})";
  r.headers.emplace_back("Authorization", "Bearer t");
  client->Send(r, [&](const HttpResponse& response) {
    got = response;
    ran_on = std::this_thread::get_id();
  });
  EXPECT_EQ(client->Pending(), 1);
  client->WaitForAnswer(2s);
  // The wait above gives the answer up to two seconds to come in, yet waiting alone must not run
  // the callback.
  EXPECT_FALSE(got) << "a callback ran outside Deliver";
  DeliverUntil(*client, [&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, R"({"a":1})");
  // The two lookups differ in case from each other and from the name the server set, so the search
  // must ignore case.
  ASSERT_TRUE(got->Header("x-seen-auth"));
  EXPECT_EQ(*got->Header("X-SEEN-AUTH"), "Bearer t");
  EXPECT_EQ(client->Pending(), 0);
}

TEST(HttpClient, ACallbackMaySendTheNextRequest) {
  LoopbackServer server;
  std::unique_ptr<HttpClient> client = net::MakeHttpClient(server.url());
  std::vector<int> statuses;
  client->Send(Get("/slow"), [&](const HttpResponse& first) {
    statuses.push_back(first.status);
    // This Send happens while Deliver() is still running the first callback. "/nowhere" has no
    // handler, so the server answers 404 after the 503.
    client->Send(Get("/nowhere"),
                 [&](const HttpResponse& second) { statuses.push_back(second.status); });
  });
  DeliverUntil(*client, [&] { return statuses.size() == 2; });
  EXPECT_EQ(statuses, (std::vector<int>{503, 404}));
}

TEST(HttpClient, NoServerIsAnAnswerWithoutStatus) {
  int port = FreePort();
  std::unique_ptr<HttpClient> client =
      net::MakeHttpClient("http://127.0.0.1:" + std::to_string(port));
  std::optional<HttpResponse> got;
  client->Send(Get("/v1/health"), [&](const HttpResponse& r) { got = r; });
  DeliverUntil(*client, [&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->answered());
  EXPECT_FALSE(got->error.empty());
}

TEST(HttpClient, DroppedClientRunsNoCallback) {
  LoopbackServer server;
  bool ran = false;
  {
    std::unique_ptr<HttpClient> client = net::MakeHttpClient(server.url());
    // The client is destroyed at the end of this block while the server still sleeps. `ran` lives
    // outside the block so that it can be read afterwards.
    client->Send(Get("/slow"), [&](const HttpResponse&) { ran = true; });
  }
  EXPECT_FALSE(ran);
}

TEST(HttpClient, RefusesAddressesItCannotUse) {
  const struct {
    const char* url;
    const char* why;
  } cases[] = {
      {"127.0.0.1:8080", "it must start with http:// or https://"},
      {"ftp://host", "it must start with http:// or https://"},
      {"http://", "it names no host"},
      {"http://host/v1", "give the server's address without a path"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(net::MakeHttpClient(c.url, &error)) << c.url;
    EXPECT_EQ(error, c.why) << c.url;
  }
  // A lone trailing slash does not count as a path.
  EXPECT_TRUE(net::MakeHttpClient("http://localhost:1/"));
}

// Bounds small enough for a test to meet them quickly.
net::Limits TestLimits() {
  net::Limits limits;
  limits.max_answer_bytes = 64 * 1024;
  limits.deadline = 400ms;
  limits.connect = 400ms;
  return limits;
}

// One request to `path`, answered within `limit` (or the test fails with what came).
HttpResponse Fetch(HttpClient& client, const std::string& path, std::chrono::milliseconds limit) {
  std::optional<HttpResponse> got;
  client.Send(Get(path), [&](const HttpResponse& r) { got = r; });
  DeliverUntil(
      client, [&] { return got.has_value(); }, limit);
  EXPECT_TRUE(got) << path << " had no outcome within " << limit.count() << " ms";
  return got.value_or(net::Failed("(nothing)"));
}

TEST(HttpClientFaults, EveryAnswerIsBoundedAndTheNextRequestStillGoesThrough) {
  test_support::FaultServer server;
  const net::Limits limits = TestLimits();
  const std::string too_large = "answer larger than 64 KiB";
  const std::string too_slow = "no whole answer within 400 ms";
  const struct {
    const char* path;
    int status;  // 0: a failed request
    std::string error;
    const char* body;
  } cases[] = {
      {"/huge-claim", 0, too_large, ""},      // refused before its body is read
      {"/endless", 0, too_large, ""},         // no length: stopped at the bound
      {"/endless-chunks", 0, too_large, ""},  // chunked, likewise
      {"/drip", 0, too_slow, ""},             // each byte in time, the whole answer not
      {"/drip-headers", 0, too_slow, ""},
      {"/header-flood", 0, too_large, ""},  // endless header lines: no body ever comes
      {"/html", 200, "", "<!doctype html><html><body>Welcome to the hotel wifi</body></html>"},
      {"/redirect", 302, "", ""},  // not followed: a loop is one answer
      {"/close", 0, "?", ""},
      {"/garbage", 0, "?", ""},
  };
  std::unique_ptr<HttpClient> client = net::MakeHttpClient(server.url(), nullptr, limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResponse r = Fetch(*client, c.path, 3s);
    EXPECT_EQ(r.status, c.status);
    if (c.error == "?") {
      EXPECT_FALSE(r.error.empty());
    } else {
      EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(r.body, c.body);
    HttpResponse next = Fetch(*client, "/ok", 3s);
    EXPECT_EQ(next.status, 200) << next.error;
    EXPECT_EQ(next.body, R"({"ok":true})");
  }
}

// A request stuck behind a dripping one waits no longer than the drip's deadline.
TEST(HttpClientFaults, AStuckRequestHoldsTheQueueOnlyUntilItsDeadline) {
  test_support::FaultServer server;
  std::unique_ptr<HttpClient> client = net::MakeHttpClient(server.url(), nullptr, TestLimits());
  std::vector<std::string> outcomes;
  client->Send(Get("/drip"), [&](const HttpResponse& r) { outcomes.push_back("drip " + r.error); });
  client->Send(Get("/ok"), [&](const HttpResponse& r) {
    outcomes.push_back("ok " + std::to_string(r.status));
  });
  DeliverUntil(
      *client, [&] { return outcomes.size() == 2; }, 3s);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"drip no whole answer within 400 ms", "ok 200"}));
}

TEST(HttpClientFaults, TheDefaultBoundsLeaveRoomForAnyRealAnswer) {
  net::Limits limits;
  EXPECT_GE(limits.max_answer_bytes, 128u * 1024);  // a cloud save is up to 64 KiB
  EXPECT_LE(limits.max_answer_bytes, 1024u * 1024);
  EXPECT_LE(limits.deadline, 30s);
  EXPECT_EQ(net::DeadlineError(limits), "no whole answer within 15 s");
}

}  // namespace
