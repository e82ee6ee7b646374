// The desktop client against a real server on this machine: requests go out on the worker
// thread and their answers run only inside Deliver, on the caller's thread.
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Put("/v1/saves/mysave", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 200;
      res.set_header("ETag", "\"" + req.get_header_value("If-Match") + "\"");
      res.set_content(req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
    });
    server.Get("/v1/stats", [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.get_header_value("Authorization") == "Bearer t" ? 200 : 401;
      res.set_content(R"({"stats":[]})", "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // A stop before the loop runs would be missed, and the loop would never end.
    for (int i = 0; i < 500 && !server.is_running(); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(server.is_running());
  }
  void TearDown() override {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  // Waits for the answers of everything sent; false when they take longer than a few seconds.
  bool Settle(HttpClient& c) {
    for (int i = 0; i < 100 && c.Pending() > 0; i++) {
      c.WaitForAnswer(std::chrono::milliseconds(50));
      c.Deliver();
    }
    return c.Pending() == 0;
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
};

TEST_F(HttpClientTest, AnswersComeBackOnlyThroughDeliver) {
  auto client = net::MakeHttpClient("http://127.0.0.1:" + std::to_string(port));
  HttpRequest put;
  put.method = "PUT";
  put.path = "/v1/saves/mysave";
  put.body = "bytes";
  put.content_type = "application/octet-stream";
  put.headers = {{"If-Match", "\"3\""}};
  HttpResponse saved;
  client->Send(put, [&](const HttpResponse& r) { saved = r; });
  HttpRequest get;
  get.path = "/v1/stats";
  get.headers = {{"Authorization", "Bearer t"}};
  int stats = -1;
  client->Send(get, [&](const HttpResponse& r) { stats = r.status; });
  EXPECT_EQ(client->Pending(), 2);
  EXPECT_EQ(saved.status, 0);  // nothing runs before Deliver
  ASSERT_TRUE(Settle(*client));
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body, "bytes|application/octet-stream");
  ASSERT_TRUE(saved.Header("ETag"));
  EXPECT_EQ(*saved.Header("etag"), "\"\"3\"\"");
  EXPECT_EQ(stats, 200);
}

TEST_F(HttpClientTest, NoServerAnswersWithStatusZeroAndAReason) {
  server.stop();
  thread.join();
  auto client = net::MakeHttpClient("http://127.0.0.1:" + std::to_string(port));
  HttpRequest get;
  get.path = "/v1/stats";
  HttpResponse r;
  r.status = -1;
  client->Send(get, [&](const HttpResponse& a) { r = a; });
  ASSERT_TRUE(Settle(*client));
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.answered());
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
