// The transport in process, with handlers a test controls: one that blocks as a stalled store
// would, and one that reports what it was given.
#include "http_server.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "../support/raw_http.h"

namespace vs_server {
namespace {

using namespace std::chrono_literals;
using test_support::BodyOf;
using test_support::HeaderOf;
using test_support::RawSocket;
using test_support::StatusOf;

// "/block" waits until the test opens the gate; any other path answers its body's size.
class Gate {
 public:
  HttpHandler Handler() {
    return [this](const HttpRequest& req, HttpResponse& res) {
      if (req.path == "/block") opened_.wait();
      res.content_type = "text/plain";
      res.body = std::to_string(req.body.size());
    };
  }
  void Open() {
    std::call_once(once_, [this] { promise_.set_value(); });
  }

 private:
  std::once_flag once_;
  std::promise<void> promise_;
  std::shared_future<void> opened_ = promise_.get_future().share();
};

// Opens the gate on the way out, before the server it outlives stops and waits for its workers.
struct OpenAtExit {
  Gate& gate;
  ~OpenAtExit() { gate.Open(); }
};

std::unique_ptr<HttpServer> StartServer(HttpServerConfig config) {
  std::string error;
  auto server = HttpServer::Start(std::move(config), error);
  EXPECT_TRUE(server) << error;
  return server;
}

// One stalled route holds the I/O thread it ran on, the next one the only worker; the other I/O
// thread still accepts, keeps the deadlines and answers the metrics.
TEST(HttpServer, AStalledHandlerStopsNeitherAcceptingNorDeadlinesNorMetrics) {
  Gate gate;
  metrics::Registry registry;
  HttpServerConfig config;
  config.io_threads = 2;
  config.workers = 1;
  config.handler = gate.Handler();
  config.limits.header_timeout = 300ms;
  config.metrics = &registry;
  config.metrics_port = 0;
  auto server = StartServer(std::move(config));
  ASSERT_TRUE(server);
  OpenAtExit open_at_exit{gate};

  RawSocket on_io(server->port()), on_worker(server->port()), queued(server->port()),
      silent(server->port());
  on_io.Send("GET /block HTTP/1.1\r\nHost: t\r\n\r\n");
  std::this_thread::sleep_for(100ms);
  on_worker.Send("GET /block HTTP/1.1\r\nHost: t\r\n\r\n");
  std::this_thread::sleep_for(100ms);
  queued.Send("GET /fast HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_TRUE(silent.ClosedWithin(2s)) << "the header deadline still closes a silent client";
  RawSocket scrape(server->metrics_port());
  scrape.Send("GET /metrics HTTP/1.1\r\nHost: t\r\n\r\n");
  std::string metrics = BodyOf(scrape.ReadAnswer(2s));
  EXPECT_NE(metrics.find("veinstrike_http_queued_requests 1\n"), std::string::npos) << metrics;

  gate.Open();
  for (RawSocket* client : {&on_io, &on_worker, &queued})
    EXPECT_EQ(StatusOf(client->ReadAnswer()), 200);
}

TEST(HttpServer, StopAnswersTheRequestInHandAndClosesTheRest) {
  Gate gate;
  HttpServerConfig config;
  config.handler = gate.Handler();
  auto server = StartServer(std::move(config));
  ASSERT_TRUE(server);
  OpenAtExit open_at_exit{gate};
  RawSocket in_hand(server->port()), half(server->port()), idle(server->port());
  idle.Send("GET /fast HTTP/1.1\r\nHost: t\r\n\r\n");
  ASSERT_EQ(StatusOf(idle.ReadAnswer()), 200);
  in_hand.Send("GET /block HTTP/1.1\r\nHost: t\r\n\r\n");
  half.Send("GET /fast HTTP/1.1\r\nHost: t\r\nX-Half: ");
  std::this_thread::sleep_for(100ms);

  std::thread stopper([&] { server->Stop(); });
  EXPECT_TRUE(idle.ClosedWithin(2s));
  EXPECT_TRUE(half.ClosedWithin(2s));
  gate.Open();
  std::string answer = in_hand.ReadAnswer();
  EXPECT_EQ(StatusOf(answer), 200);
  EXPECT_EQ(HeaderOf(answer, "connection"), "close");
  stopper.join();
  EXPECT_FALSE(RawSocket(server->port()).connected());
}

// Past the budget a connection holding a large body is refused; small requests go on.
TEST(HttpServer, TheBufferBudgetHoldsBackLargeBodiesAndNotSmallRequests) {
  Gate gate;
  HttpServerConfig config;
  config.handler = gate.Handler();
  config.limits.buffer_budget = 100 * 1024;
  auto server = StartServer(std::move(config));
  ASSERT_TRUE(server);
  OpenAtExit open_at_exit{gate};
  auto put = [](size_t size) {
    return "PUT /x HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
  };
  RawSocket first(server->port()), second(server->port()), small(server->port());
  first.Send(put(60000) + std::string(50000, 'a'));  // held unfinished, inside the budget
  std::this_thread::sleep_for(100ms);
  second.Send(put(60000) + std::string(60000, 'b'));
  std::string refused = second.ReadAnswer();
  EXPECT_EQ(StatusOf(refused), 503);
  EXPECT_NE(BodyOf(refused).find("\"code\":\"busy\""), std::string::npos) << refused;
  small.Send(put(1000) + std::string(1000, 'c'));
  EXPECT_EQ(BodyOf(small.ReadAnswer()), "1000");
  first.Send(std::string(10000, 'a'));
  EXPECT_EQ(BodyOf(first.ReadAnswer()), "60000");
}

}  // namespace
}  // namespace vs_server
