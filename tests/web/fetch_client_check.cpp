// The browser's HttpClient against the real veinstrike-server, run in a real browser page by
// fetch_client_check.mjs. The page's query names the servers: `server` (allows this page's
// origin), `other` (allows some other origin only) and `closed` (a port nobody listens on). Each
// check prints "ok - ..." or "FAIL - ..." into the page and the console, then a closing
// "N passed, N failed" line, and the whole report is posted back to the page's own origin.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "platform/json.h"

namespace {

// Tallies the run and gathers its text. Failures are recorded and never stop anything, so one run
// reports on all the steps it reaches.
struct Report {
  int passed = 0, failed = 0;
  std::string text;

  // The detail appears only when a check fails and the detail is not empty. The line is logged
  // through "%s", so a percent sign in a server's answer is not taken for a format.
  void Check(bool ok, const std::string& what, const std::string& detail = "") {
    std::string line =
        (ok ? "ok - " : "FAIL - ") + what + (ok || detail.empty() ? "" : ": " + detail);
    ok ? ++passed : ++failed;
    text += line + "\n";
    emscripten_log(EM_LOG_CONSOLE, "%s", line.c_str());
  }
};

// The name is pasted into script source, so pass plain literals only. A parameter missing from the
// query gives an empty string, not "null". Returning a std::string copies the text out of the
// buffer that the next emscripten_run_script_string call may reuse.
std::string Query(const char* name) {
  std::string script =
      "new URLSearchParams(location.search).get('" + std::string(name) + "') || ''";
  return emscripten_run_script_string(script.c_str());
}

HttpRequest Request(std::string method, std::string path, std::string body = {}) {
  HttpRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.body = std::move(body);
  return r;
}

// Parsing runs with exceptions off, so a body that is not JSON gives "" just as a missing member
// does. Values other than strings come back as JSON text: a numeric 4012345 becomes "4012345",
// which is why callers compare numbers with strings.
std::string Member(const HttpResponse& r, const char* name) {
  Json body = Json::parse(r.body, nullptr, false);
  if (!body.is_object() || !body.contains(name)) return "";
  const Json& v = body[name];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string Describe(const HttpResponse& r) {
  return "status " + std::to_string(r.status) + " error '" + r.error + "' body " + r.body;
}

// One step runs once every answer it waits for has been delivered; the frame loop delivers.
class Check {
 public:
  Check() {
    server_ = Query("server");
    other_ = Query("other");
    closed_ = Query("closed");
  }

  // Answers are delivered before the counters are read, so the frame that brings a step's last
  // answer can already start the next step. Clients not yet created are null and skipped. At most
  // one step starts per frame.
  void Frame() {
    for (HttpClient* c :
         {client_.get(), other_client_.get(), closed_client_.get(), bounded_client_.get()})
      if (c) c->Deliver();
    if (waiting_for_ > 0 || finished_) return;
    // With a count of 30, the next 30 frames only count down and the following step starts on the
    // 31st.
    if (frames_to_wait_ > 0) {
      --frames_to_wait_;
      return;
    }
    // Reached when the plan is used up or the first step got no client. Finish sets finished_, so
    // the test above stops later frames before this point.
    if (next_ >= steps_.size() || finished_early_) return Finish();
    steps_[next_++]();
  }

  void Plan() {
    // The order matters: RegisterGuest fills player_ and secret_, SignIn trades them for token_,
    // and the score and save steps send that token. Errors needs the earlier registration to have
    // used up the rate limit, and AfterDrop reads the flag DroppedClient's callbacks would set.
    steps_ = {[this] { Addresses(); },     [this] { RegisterGuest(); },
              [this] { SignIn(); },        [this] { PostScoreAndReadBoard(); },
              [this] { CloudSave(); },     [this] { Errors(); },
              [this] { RefusedOrigin(); }, [this] { NoServer(); },
              [this] { DroppedClient(); }, [this] { AfterDrop(); },
              [this] { Bounds(); }};
  }

 private:
  // Runs `done` for the answer and counts it as awaited.
  HttpClient::Done Expect(std::function<void(const HttpResponse&)> done) {
    // Counted when the callback is made, not when the request is sent, so each result must be
    // given to exactly one Send. Frame starts no further step until the callback has run, which is
    // why requests that must go unanswered are sent without Expect.
    ++waiting_for_;
    return [this, done = std::move(done)](const HttpResponse& r) {
      --waiting_for_;
      done(r);
    };
  }

  void Addresses() {
    std::string error;
    // `error` is passed on by reference and read inside Report::Check, so it holds the text
    // MakeHttpClient has just written, whichever argument is evaluated first.
    report_.Check(!net::MakeHttpClient("http://127.0.0.1:1/v1", &error) &&
                      error == "give the server's address without a path",
                  "an address with a path is refused as on the desktop", error);
    report_.Check(!net::MakeHttpClient("ftp://127.0.0.1", &error) &&
                      error == "it must start with http:// or https://",
                  "a non-HTTP address is refused", error);
    // 99999 is above the highest port, 65535, so the browser's own URL parsing fails.
    report_.Check(!net::MakeHttpClient("http://127.0.0.1:99999", &error) &&
                      error == "the browser cannot read that address",
                  "an address the browser cannot parse is refused", error);
    client_ = net::MakeHttpClient(server_ + "/", &error);
    report_.Check(client_ != nullptr, "the server's address is taken, trailing slash and all",
                  error);
    // The later steps use client_ without testing it, so the run goes straight to Finish.
    if (!client_) finished_early_ = true;
  }

  void RegisterGuest() {
    // Shared ownership, because the callback runs in a later frame, after this function has
    // returned, while the checks below read the same flag now.
    auto ran = std::make_shared<bool>(false);
    client_->Send(Request("POST", "/v1/guests", "{}"), Expect([this, ran](const HttpResponse& r) {
                    *ran = true;
                    report_.Check(r.status == 201, "a guest registers", Describe(r));
                    player_ = Member(r, "player_id");
                    secret_ = Member(r, "secret");
                    report_.Check(!player_.empty() && secret_.size() == 64,
                                  "the guest's id and secret are read from the body", r.body);
                  }));
    report_.Check(!*ran, "no callback runs inside Send");
    report_.Check(client_->Pending() == 1, "a request sent is pending",
                  std::to_string(client_->Pending()));
    double before = emscripten_get_now();
    // Asks for up to 2000 ms but must be back in under 100 ms: the browser cannot bring an answer
    // while this code holds the page's thread.
    client_->WaitForAnswer(std::chrono::milliseconds(2000));
    double waited = emscripten_get_now() - before;
    report_.Check(waited < 100, "WaitForAnswer returns at once in the browser",
                  std::to_string(waited) + " ms");
    // The answer can only arrive after control goes back to the browser's event loop, so this
    // early Deliver must find nothing and leave the callback unrun.
    report_.Check(client_->Deliver() == 0 && !*ran, "nothing is delivered in the same frame");
  }

  void SignIn() {
    Json body = {{"player_id", player_}, {"secret", secret_}};
    client_->Send(
        Request("POST", "/v1/sessions", body.dump()), Expect([this](const HttpResponse& r) {
          token_ = Member(r, "token");
          report_.Check(r.status == 200 && !token_.empty(), "the guest signs in", Describe(r));
          bool lower = false;
          // The name must match exactly, as the test is that the client hands over lower-case
          // names. The value need only begin with the JSON type, so a charset after it is
          // accepted.
          for (const auto& [name, value] : r.headers)
            lower = lower || (name == "content-type" && value.find("application/json") == 0);
          report_.Check(lower, "response headers come with lower-case names");
        }));
  }

  // Reads token_ when called, so it is of use only in steps after SignIn.
  HttpRequest Authorized(HttpRequest r) {
    r.headers.emplace_back("Authorization", "Bearer " + token_);
    return r;
  }

  // Sent together: the read goes out after the write and sees it, and answers keep their order.
  void PostScoreAndReadBoard() {
    // Both callbacks append to this string. If the board came first, it would hold just "board"
    // when compared below, and the check would fail.
    auto order = std::make_shared<std::string>();
    Json score = {{"name", "Gold"}, {"value", 4012345}};
    client_->Send(Authorized(Request("POST", "/v1/stats", score.dump())),
                  Expect([this, order](const HttpResponse& r) {
                    *order += "post ";
                    report_.Check(r.status == 200 && Member(r, "value") == "4012345",
                                  "a score is posted", Describe(r));
                  }));
    client_->Send(
        Request("GET", "/v1/leaderboards/Gold?start=0&count=10"),
        Expect([this, order](const HttpResponse& r) {
          *order += "board";
          Json board = Json::parse(r.body, nullptr, false);
          bool found = false;
          if (board.is_object() && board.contains("entries") && board["entries"].is_array())
            for (const Json& e : board["entries"])
              found = found || (e.is_object() && e.value("player_id", "") == player_ &&
                                e.value("value", 0LL) == 4012345);
          report_.Check(r.status == 200 && found,
                        "the leaderboard read after the post holds the score", Describe(r));
          report_.Check(*order == "post board", "answers arrive in the order sent", *order);
        }));
    report_.Check(client_->Pending() == 2, "two requests pending",
                  std::to_string(client_->Pending()));
  }

  void CloudSave() {
    // Every byte value, NUL included: the body is bytes, not a C string.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
    // Request takes its own copy of the bytes. The read's callback below captures another, since
    // it compares them after this function has returned.
    HttpRequest put = Authorized(Request("PUT", "/v1/saves/mysave", bytes));
    put.content_type = "application/octet-stream";
    // The quotes belong to the header's value, as they do in the ETag checked below: writing
    // against "0" must yield version 1 and the tag "1" in quotes.
    put.headers.emplace_back("If-Match", "\"0\"");
    client_->Send(std::move(put), Expect([this](const HttpResponse& r) {
                    report_.Check(r.status == 200 && Member(r, "version") == "1",
                                  "a cloud save is written with If-Match", Describe(r));
                  }));
    client_->Send(Authorized(Request("GET", "/v1/saves/mysave")),
                  Expect([this, bytes](const HttpResponse& r) {
                    // The detail gives the size instead of calling Describe: the body holds a NUL,
                    // and both the log line and the final report are passed on as C strings, which
                    // would end there.
                    report_.Check(r.status == 200 && r.body == bytes,
                                  "the save's bytes come back exactly",
                                  "status " + std::to_string(r.status) + ", " +
                                      std::to_string(r.body.size()) + " bytes");
                    const std::string* tag = r.Header("etag");
                    report_.Check(tag && *tag == "\"1\"", "the ETag is readable across origins",
                                  tag ? *tag : "missing");
                  }));
  }

  void Errors() {
    // The server allows this page one registration a minute.
    client_->Send(Request("POST", "/v1/guests", "{}"), Expect([this](const HttpResponse& r) {
                    // atoi gives 0 for text that does not start with a number, so a missing, zero
                    // or date-style Retry-After fails the check.
                    const std::string* wait = r.Header("retry-after");
                    report_.Check(r.status == 429 && wait && std::atoi(wait->c_str()) >= 1,
                                  "a rate limit's Retry-After is readable across origins",
                                  Describe(r) + " retry-after " + (wait ? *wait : "missing"));
                  }));
    // Sent without Authorized on purpose: the expected code is the one for an absent token.
    client_->Send(Request("GET", "/v1/profile"), Expect([this](const HttpResponse& r) {
                    report_.Check(r.status == 401 && Member(r, "code") == "token_missing",
                                  "an error status arrives with its body", Describe(r));
                  }));
    // A server's token with a line break must not reach setRequestHeader, which would throw.
    HttpRequest broken = Request("GET", "/v1/profile");
    broken.headers.emplace_back("Authorization", "Bearer a\r\nX-Injected: 1");
    // A request refused by the client itself still reports through its callback, with answered()
    // false and the reason in `error`. That is what brings the awaited count back down.
    client_->Send(std::move(broken), Expect([this](const HttpResponse& r) {
                    report_.Check(!r.answered() && r.error == "malformed header Authorization",
                                  "a header the browser would reject is refused", Describe(r));
                  }));
    client_->Send(Request("PATCH", "/v1/stats"), Expect([this](const HttpResponse& r) {
                    report_.Check(!r.answered() && r.error == "unsupported method PATCH",
                                  "a method the game never uses is refused", Describe(r));
                  }));
  }

  void RefusedOrigin() {
    std::string error;
    other_client_ = net::MakeHttpClient(other_, &error);
    // Returns before any Expect, so nothing is awaited and the next frame goes on with the
    // following step.
    if (!other_client_) return report_.Check(false, "the other server's address", error);
    // A simple GET (no preflight) and a POST with a JSON body (preflighted).
    other_client_->Send(Request("GET", "/v1/health"), Expect([this](const HttpResponse& r) {
                          report_.Check(!r.answered() && !r.error.empty(),
                                        "a server that does not allow this origin is refused "
                                        "(simple request)",
                                        Describe(r));
                        }));
    other_client_->Send(Request("POST", "/v1/guests", "{}"), Expect([this](const HttpResponse& r) {
                          report_.Check(!r.answered() && !r.error.empty(),
                                        "a server that does not allow this origin is refused "
                                        "(preflighted request)",
                                        Describe(r));
                        }));
  }

  void NoServer() {
    closed_client_ = net::MakeHttpClient(closed_);
    if (!closed_client_) return report_.Check(false, "the closed port's address");
    closed_client_->Send(Request("GET", "/v1/health"), Expect([this](const HttpResponse& r) {
                           report_.Check(!r.answered() && !r.error.empty(),
                                         "no server is an answer of status 0", Describe(r));
                         }));
  }

  // A client dropped with a request on the wire runs no callback, and the answer arriving later
  // touches nothing freed.
  void DroppedClient() {
    auto dropped = net::MakeHttpClient(server_);
    // A bare callback instead of Expect: it must never run, and counting it would hold up the
    // steps for good. It sets a member, not a local, so a late call would still have somewhere
    // valid to write.
    dropped->Send(Request("GET", "/v1/health"),
                  [this](const HttpResponse&) { dropped_ran_ = true; });
    dropped->Send(Request("GET", "/v1/health"),
                  [this](const HttpResponse&) { dropped_ran_ = true; });
    dropped.reset();
    frames_to_wait_ = 30;  // time for the answer to come back to nobody
  }

  void AfterDrop() {
    report_.Check(!dropped_ran_, "a dropped client runs no callback");
    // The client still works after all that.
    client_->Send(Request("GET", "/v1/health"), Expect([this](const HttpResponse& r) {
                    report_.Check(r.ok() && r.body == R"({"ok":true})", "the health check answers",
                                  Describe(r));
                  }));
  }

  // The page's own server holds the check's files (the wasm is far over 16 KiB) and a route that
  // drips a byte every 100 ms without end.
  void Bounds() {
    net::Limits limits;
    // 16 KiB is 16384 bytes. At a byte every 100 ms the drip would need about 27 minutes to reach
    // that, so only the 1500 ms deadline can end it, while the wasm file runs into the size bound.
    limits.max_answer_bytes = 16 * 1024;
    limits.deadline = std::chrono::milliseconds(1500);
    bounded_client_ =
        net::MakeHttpClient(emscripten_run_script_string("location.origin"), nullptr, limits);
    if (!bounded_client_) return report_.Check(false, "the page's own address");
    bounded_client_->Send(
        Request("GET", "/fetch_client_check.wasm"), Expect([this](const HttpResponse& r) {
          report_.Check(!r.answered() && r.error == "answer larger than 16 KiB",
                        "an answer past the bound is aborted and fails", Describe(r));
        }));
    // Taken before the drip request is handed over, so any time it spends behind the wasm request
    // counts too. The 5000 ms bound leaves 3500 ms beyond the deadline for that and for delivery.
    double sent = emscripten_get_now();
    bounded_client_->Send(
        Request("GET", "/drip"), Expect([this, sent](const HttpResponse& r) {
          double took = emscripten_get_now() - sent;
          report_.Check(!r.answered() && r.error == "no whole answer within 1500 ms" && took < 5000,
                        "a dripping answer ends at the whole deadline",
                        Describe(r) + " after " + std::to_string(took) + " ms");
        }));
    // Shows that an aborted answer and a timed-out one leave the same client usable. The detail is
    // cut to 80 characters to keep the page's HTML out of the report.
    bounded_client_->Send(Request("GET", "/fetch_client_check.html"),
                          Expect([this](const HttpResponse& r) {
                            report_.Check(r.status == 200, "the next request still goes through",
                                          Describe(r).substr(0, 80));
                          }));
  }

  void Finish() {
    finished_ = true;
    // client_ is null when its address was refused. This check comes before the totals are put
    // together, so it is counted in them.
    if (client_)
      report_.Check(client_->Pending() == 0, "nothing left pending",
                    std::to_string(client_->Pending()));
    std::string closing =
        std::to_string(report_.passed) + " passed, " + std::to_string(report_.failed) + " failed";
    report_.text += closing + "\n";
    emscripten_log(EM_LOG_CONSOLE, "%s", closing.c_str());
    // UTF8ToString copies the text into a script string at once, so the post can finish after the
    // C++ call has returned.
    EM_ASM(
        {
          var text = UTF8ToString($0);
          document.getElementById('report').textContent = text;
          fetch('/report', {method : 'POST', body : text});
        },
        report_.text.c_str());
  }

  Report report_;
  std::string server_, other_, closed_;
  // Held as members because requests outlive the step that sends them, and Frame must reach each
  // client to deliver its answers.
  std::unique_ptr<HttpClient> client_, other_client_, closed_client_, bounded_client_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  // Answers still due. Zero lets Frame go on to the next step.
  int waiting_for_ = 0;
  int frames_to_wait_ = 0;
  bool finished_ = false;
  bool finished_early_ = false;
  bool dropped_ran_ = false;
  std::string player_, secret_, token_;
};

// A global, because the main loop takes a plain function pointer and its lambda can capture
// nothing.
Check* check = nullptr;

}  // namespace

int main() {
  // On the heap and never deleted: frames and callbacks holding `this` go on after main returns.
  check = new Check();
  check->Plan();
  // A rate of 0 ties the loop to the browser's animation frames, and the last 0 makes the call
  // return instead of staying in it, so main ends while the frames keep coming. Plan must have run
  // by then, or the first frame would find no steps and finish.
  emscripten_set_main_loop([] { check->Frame(); }, 0, 0);
  return 0;
}
