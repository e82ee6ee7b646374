// Cross-origin answers: which origins may read the API from a browser, checked on the real server.
#include "cors.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "../support/server_process.h"
#include "options.h"

namespace vs_server {
namespace {

using json = nlohmann::json;
using Headers = std::map<std::string, std::string>;

// Each row is parsed once. A row with `kept` set must succeed and give exactly that text; a row
// with nullptr must fail with an error that holds both `says` and the option as it was typed.
TEST(Origins, AreTakenInTheFormBrowsersSend) {
  struct Case {
    const char* given;
    const char* kept;  // nullptr: refused
    // A part of the error text, looked at only in refused rows; accepted rows leave it empty.
    const char* says;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
      {"https://Game.Example", "https://game.example", ""},
      {"HTTP://localhost:80", "http://localhost", ""},
      {"https://game.example:443", "https://game.example", ""},
      {"https://game.example:80", "https://game.example:80", ""},
      {"http://[::1]:8080", "http://[::1]:8080", ""},
      {"http://[::1]", "http://[::1]", ""},
      {"*", nullptr, "name each origin exactly"},
      {"null", nullptr, "name each origin exactly"},
      {"127.0.0.1:8080", nullptr, "starts with http:// or https://"},
      {"ftp://game.example", nullptr, "starts with http:// or https://"},
      {"http://127.0.0.1:8080/", nullptr, "no path"},
      {"http://game.example/play", nullptr, "no path"},
      {"http://game.example?x=1", nullptr, "no path"},
      {"http://user@game.example", nullptr, "no user name"},
      {"http://", nullptr, "no valid host"},
      {"http://:8080", nullptr, "no valid host"},
      {"http://game example", nullptr, "no valid host"},
      {"http://[::1:8080", nullptr, "no valid host"},
      {"http://game.example:", nullptr, "port must be"},
      {"http://game.example:0", nullptr, "port must be"},
      {"http://game.example:65536", nullptr, "port must be"},
      {"http://game.example:8o", nullptr, "port must be"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that no text from an earlier row can satisfy a later check.
    std::string kept, error;
    bool ok = ParseOrigin(c.given, kept, error);
    if (c.kept) {
      EXPECT_TRUE(ok) << c.given << ": " << error;
      EXPECT_EQ(kept, c.kept) << c.given;
    } else {
      EXPECT_FALSE(ok) << c.given << " kept as " << kept;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      // The message must repeat the value as given, not a lower-cased or shortened form, so an
      // operator can find it on the command line.
      EXPECT_NE(error.find(std::string("--allow-origin ") + c.given), std::string::npos) << error;
    }
  }
}

TEST(Origins, RepeatTheOptionAndShowInHelp) {
  // The same Options goes through both successful parses: the first shows that the list is empty
  // without the option, the second that each repeat adds one entry.
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--data-dir", "d", "--port", "0"}, o, error)) << error;
  EXPECT_TRUE(o.allow_origins.empty());
  ASSERT_TRUE(ParseOptions({"--data-dir", "d", "--port", "0", "--allow-origin",
                            "http://127.0.0.1:8080", "--allow-origin", "https://Game.Example"},
                           o, error))
      << error;
  EXPECT_EQ(o.allow_origins,
            (std::vector<std::string>{"http://127.0.0.1:8080", "https://game.example"}));
  Options bad;
  EXPECT_FALSE(ParseOptions({"--data-dir", "d", "--port", "0", "--allow-origin", "*"}, bad, error));
  EXPECT_NE(error.find("--allow-origin *"), std::string::npos) << error;
  // Here the option is the last argument, so there is nothing after it to take as its value.
  EXPECT_FALSE(ParseOptions({"--data-dir", "d", "--port", "0", "--allow-origin"}, bad, error));
  EXPECT_NE(error.find("--allow-origin needs a value"), std::string::npos) << error;
  EXPECT_NE(Usage().find("--allow-origin ORIGIN"), std::string::npos);
}

// StartAllowingPage lists kPage and not kOther. The two differ in the port alone, which is enough
// to make them different origins.
constexpr const char* kPage = "http://127.0.0.1:8080";
constexpr const char* kOther = "http://127.0.0.1:9090";
// Compared as whole text with the server's header, so the order, capitals and spacing here must
// match what the server sends. The same holds for kExposed.
constexpr const char* kRequestHeaders = "Authorization, Content-Type, If-Match";
constexpr const char* kExposed = "ETag, Retry-After";

// The answer's CORS headers and Vary, names in lower case; every Access-Control-* one is kept, so
// a header that should be missing shows up in a comparison.
Headers CorsOf(const httplib::Response& res) {
  // Header names ignore case in HTTP but std::map keys do not, so names are lowered before they
  // are compared with the expected maps.
  Headers out;
  for (const auto& [name, value] : res.headers) {
    std::string lower = name;
    // The cast matters: std::tolower is undefined for a negative char.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (lower.rfind("access-control-", 0) == 0 || lower == "vary") out[lower] = value;
  }
  return out;
}

// Gives each test a data directory of its own and a real server process started with the flags
// under test; requests go through one shared client.
class Cors : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // directory.
    dir = std::filesystem::temp_directory_path() /
          ("vs_cors_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    // The server goes first, so its directory is not deleted while the process may still be using
    // it.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  void Start(std::vector<std::string> flags) {
    // make_unique would build the new process before the assignment dropped the old one; resetting
    // first keeps two servers from sharing `dir`.
    server.reset();
    server = std::make_unique<test_support::ServerProcess>(VS_SERVER_BINARY, dir, 0, flags);
    ASSERT_TRUE(server->running()) << server->output();
    // The port is known only once the server is up, so the client is made last.
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  // Passing `limits` replaces the whole default list, so a caller must repeat each rate flag it
  // still wants at 0. The two origins are added in either case. The long table below depends on
  // the defaults, since it sends dozens of requests from one address and expects no 429.
  void StartAllowingPage(std::vector<std::string> limits = {"--rate-ip", "0", "--rate-register",
                                                            "0", "--rate-account", "0"}) {
    limits.insert(limits.end(),
                  {"--allow-origin", kPage, "--allow-origin", "https://game.example"});
    Start(limits);
  }
  // A guest's token, from a request without an Origin.
  std::string Token() {
    // Registers a guest, then trades its player_id and secret for a session token. Statuses are
    // not checked here; a body that is not JSON makes json::parse throw, which fails the test.
    auto reg = client->Post("/v1/guests", "", "application/json");
    json guest = json::parse(reg->body);
    auto session = client->Post(
        "/v1/sessions", json{{"player_id", guest["player_id"]}, {"secret", guest["secret"]}}.dump(),
        "application/json");
    return json::parse(session->body)["token"];
  }
  // Picks the httplib call by method name. Only POST and PUT carry `body`, as JSON and as raw
  // bytes; a method not named here is sent as GET.
  httplib::Result Send(const std::string& method, const std::string& path,
                       const httplib::Headers& headers, const std::string& body = "") {
    if (method == "OPTIONS") return client->Options(path.c_str(), headers);
    if (method == "POST") return client->Post(path.c_str(), headers, body, "application/json");
    if (method == "PUT")
      return client->Put(path.c_str(), headers, body, "application/octet-stream");
    return client->Get(path.c_str(), headers);
  }

  std::filesystem::path dir;
  std::unique_ptr<test_support::ServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

const Headers kAllowedAnswer = {{"access-control-allow-origin", kPage},
                                {"access-control-expose-headers", kExposed},
                                {"vary", "Origin"}};
// Vary stays even without the other headers, because the answer would differ for a listed origin.
// Without it a shared cache could hand this one to the allowed page, whose browser would then
// block it.
const Headers kRefusedAnswer = {{"vary", "Origin"}};

// The full header set of a successful preflight. `methods` is compared as text, so "GET, PUT" and
// "PUT, GET" are not the same here.
Headers PreflightAnswer(const std::string& origin, const std::string& methods) {
  return {
      {"access-control-allow-origin", origin},   {"access-control-expose-headers", kExposed},
      {"access-control-allow-methods", methods}, {"access-control-allow-headers", kRequestHeaders},
      {"access-control-max-age", "7200"},        {"vary", "Origin"}};
}

TEST_F(Cors, OnlyListedOriginsGetHeadersAndEveryRequestActsAlike) {
  StartAllowingPage();
  std::string token = Token();
  // If-Match "0" is what a first write to a save sends. It creates version 1, which the ETag check
  // in the loop relies on, so this must come before the table runs.
  auto put =
      client->Put("/v1/saves/mysave", {{"Authorization", "Bearer " + token}, {"If-Match", "\"0\""}},
                  "bytes", "application/octet-stream");
  ASSERT_EQ(put->status, 200);
  struct Case {
    const char* method;
    std::string path;
    const char* origin;  // "" for none
    const char* asks;    // Access-Control-Request-Method, "" for none
    int status;
    // The complete expected set: CorsOf is compared for equality, so one header too many fails
    // just as a missing one does.
    Headers cors;
  };
  // All rows run in this order against one server, one account and one save.
  const Case cases[] = {
      {"GET", "/v1/health", kPage, "", 200, kAllowedAnswer},
      {"GET",
       "/v1/health",
       "https://game.example",
       "",
       200,
       {{"access-control-allow-origin", "https://game.example"},
        {"access-control-expose-headers", kExposed},
        {"vary", "Origin"}}},
      {"GET", "/v1/health", kOther, "", 200, kRefusedAnswer},
      // A near miss is another origin: no prefix, case or trailing-slash matching.
      {"GET", "/v1/health", "http://127.0.0.1:80800", "", 200, kRefusedAnswer},
      {"GET", "/v1/health", "http://127.0.0.1:8080/", "", 200, kRefusedAnswer},
      {"GET", "/v1/health", "null", "", 200, kRefusedAnswer},
      {"GET", "/v1/health", "", "", 200, kRefusedAnswer},
      {"GET", "/v1/saves/mysave", kPage, "", 200, kAllowedAnswer},
      {"GET", "/v1/saves/mysave", kOther, "", 200, kRefusedAnswer},
      {"POST", "/v1/guests", kPage, "", 201, kAllowedAnswer},
      {"POST", "/v1/guests", kOther, "", 201, kRefusedAnswer},
      // Errors are readable too, so the game sees 401 and signs in again.
      {"GET", "/v1/profile", kPage, "", 401, kAllowedAnswer},
      {"GET", "/v1/nothing", kPage, "", 404, kAllowedAnswer},
      // httplib's own refusal of an oversized body.
      {"PUT", "/v1/saves/mysave", kPage, "", 413, kAllowedAnswer},
      {"OPTIONS", "/v1/health", kPage, "GET", 204, PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/guests", kPage, "POST", 204, PreflightAnswer(kPage, "POST")},
      {"OPTIONS", "/v1/sessions", kPage, "POST", 204, PreflightAnswer(kPage, "POST")},
      {"OPTIONS", "/v1/profile", kPage, "GET", 204, PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/stats", kPage, "GET", 204, PreflightAnswer(kPage, "GET, POST")},
      {"OPTIONS", "/v1/stats", kPage, "POST", 204, PreflightAnswer(kPage, "GET, POST")},
      {"OPTIONS", "/v1/leaderboards/Gold", kPage, "GET", 204, PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/leaderboards/Gold/around-me", kPage, "GET", 204,
       PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/saves/mysave", kPage, "PUT", 204, PreflightAnswer(kPage, "GET, PUT")},
      {"OPTIONS", "/v1/saves/mysave", kPage, "GET", 204, PreflightAnswer(kPage, "GET, PUT")},
      {"OPTIONS", "/v1/saves/mysave/versions", kPage, "GET", 204, PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/saves/mysave", "https://game.example", "PUT", 204,
       PreflightAnswer("https://game.example", "GET, PUT")},
      // A method the path does not answer is left for the browser to refuse from the list.
      {"OPTIONS", "/v1/health", kPage, "DELETE", 204, PreflightAnswer(kPage, "GET")},
      {"OPTIONS", "/v1/saves/mysave", kOther, "PUT", 204, kRefusedAnswer},
      {"OPTIONS", "/v1/stats", "", "POST", 204, kRefusedAnswer},
      // A plain OPTIONS is not a preflight: only the origin's headers.
      {"OPTIONS", "/v1/stats", kPage, "", 204, kAllowedAnswer},
      {"OPTIONS", "/v1/nothing", kPage, "GET", 404, kAllowedAnswer},
  };
  for (const Case& c : cases) {
    // The token goes with every row but the profile ones, preflights included.
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    // Leaves the profile request without a token, which is what brings its 401. It has to come
    // before Origin is added, or that would be cleared too.
    if (c.path == "/v1/profile") headers.clear();
    // An empty string means the header is not sent at all, rather than sent empty.
    if (*c.origin) headers.emplace("Origin", c.origin);
    // This request header is what turns an OPTIONS into a preflight. The row that leaves it out
    // gets only the plain origin headers.
    if (*c.asks) {
      headers.emplace("Access-Control-Request-Method", c.asks);
      // Sent in lower case, while the expected answer has the capitals of kRequestHeaders, so a
      // server that merely echoed this value would fail.
      headers.emplace("Access-Control-Request-Headers", "authorization,content-type,if-match");
    }
    // Only the 413 row needs a large body: 200 * 1024 is 204800 bytes.
    std::string body = c.status == 413 ? std::string(200 * 1024, 'x') : "";
    httplib::Result res = Send(c.method, c.path, headers, body);
    std::string what = std::string(c.method) + " " + c.path + " from '" + c.origin + "' " + c.asks;
    ASSERT_TRUE(res) << what;
    EXPECT_EQ(res->status, c.status) << what << ": " << res->body;
    EXPECT_EQ(CorsOf(*res), c.cors) << what;
    // The listed and the unlisted origin both get the save with its body and version 1. The server
    // does the same work for either; it is the browser that keeps the answer from an unlisted
    // page.
    if (c.path == "/v1/saves/mysave" && c.status == 200) {
      EXPECT_EQ(res->get_header_value("ETag"), "\"1\"") << what;
      EXPECT_EQ(res->body, "bytes") << what;
    }
    // The 404 row is left out. `Allow` must name OPTIONS itself, although the preflight's method
    // list does not.
    if (std::string(c.method) == "OPTIONS" && c.status == 204) {
      EXPECT_TRUE(res->body.empty()) << what;
      EXPECT_NE(res->get_header_value("Allow").find("OPTIONS"), std::string::npos) << what;
    }
  }
}

TEST_F(Cors, NoListNoHeaders) {
  // No --allow-origin at all, in contrast to a list that does not match: here even Vary must be
  // absent, as the answer no longer depends on the origin.
  Start({"--rate-ip", "0"});
  for (const char* method : {"GET", "OPTIONS"}) {
    auto res =
        Send(method, "/v1/health", {{"Origin", kPage}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(res) << method;
    EXPECT_EQ(res->status, std::string(method) == "GET" ? 200 : 204) << method;
    EXPECT_EQ(CorsOf(*res), Headers{}) << method;
  }
}

TEST_F(Cors, RateLimitAndLogCoverPreflights) {
  // Only the per-address limit is active, so a 429 below can come from nothing else.
  StartAllowingPage({"--rate-ip", "1", "--rate-register", "0", "--rate-account", "0"});
  httplib::Headers preflight = {{"Origin", kPage}, {"Access-Control-Request-Method", "POST"}};
  int answered = 0, limited = 0;
  // Sent back to back to overrun the limit. The checks after the loop ask for at least one of each
  // status and no exact split, so they do not depend on how many pass before the limit bites.
  for (int i = 0; i < 6; ++i) {
    auto res = client->Options("/v1/stats", preflight);
    ASSERT_TRUE(res);
    if (res->status == 204) ++answered;
    if (res->status == 429) {
      ++limited;
      // Readable by the page, so it can wait as long as it is told.
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kPage);
      // Retry-After has to be in the exposed list, since a browser hides unlisted headers of this
      // kind from the page's script.
      EXPECT_EQ(res->get_header_value("Access-Control-Expose-Headers"), kExposed);
      EXPECT_GE(std::stoi(res->get_header_value("Retry-After")), 1);
    }
  }
  EXPECT_GE(answered, 1);
  EXPECT_GE(limited, 1);
  // The log is read only after the server has ended, so lines it was still writing cannot be
  // missed.
  ASSERT_EQ(server->Stop(), 0);
  std::ifstream log(dir / "requests.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("OPTIONS /v1/stats 204"), std::string::npos) << text;
  EXPECT_NE(text.find("OPTIONS /v1/stats 429"), std::string::npos) << text;
}

}  // namespace
}  // namespace vs_server
