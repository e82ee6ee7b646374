// The browser's HttpClient: each request goes out through the browser's own HTTP stack
// (emscripten_fetch over XMLHttpRequest), so the frame never waits for it. There are no threads
// on the web: the browser calls us back on the page's thread between frames, and the answers wait
// in a queue until the main loop calls Deliver(), as on the desktop.
//
// Requests go out one at a time in the order sent, as the desktop's worker sends them, so a read
// sent after a write sees it and answers arrive in the order asked.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>

#include "net/http_client.h"
#include "net/server_address.h"

namespace net {

namespace {

// A game request is small; a server that has not answered in this time is treated as gone, and the
// game carries on offline.
constexpr unsigned long kTimeoutMs = 10000;

struct Job {
  HttpRequest request;
  HttpClient::Done done;
};

struct Answer {
  HttpResponse response;
  HttpClient::Done done;
};

class FetchHttpClient;

// The request on the wire. The browser owns it until its callback: a client dropped meanwhile
// only clears `owner`, and the callback then frees it alone (closing a fetch in flight would not
// stop the browser writing into the freed record).
struct Flight {
  FetchHttpClient* owner = nullptr;
  Job job;
  std::string url;
  std::vector<std::string> header_text;  // name, value, name, value...
  std::vector<const char*> header_list;  // the same, null-terminated, as emscripten_fetch takes it
  double started_ms = 0;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// The "name: value\r\n" lines of XMLHttpRequest.getAllResponseHeaders().
std::vector<std::pair<std::string, std::string>> ParseHeaders(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    out.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  }
  return out;
}

// What XMLHttpRequest.setRequestHeader accepts; it throws on anything else, which would stop the
// page. A token from the server ends up in a header, so this is checked, not assumed.
bool ValidHeader(const std::string& name, const std::string& value) {
  const std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 32 || c >= 127 || separators.find(char(c)) != std::string_view::npos) return false;
  return value.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
}

HttpResponse ReadResponse(emscripten_fetch_t* fetch, const Flight& flight) {
  HttpResponse out;
  // 0: the browser had no answer to give (no network, no server, a refused cross-origin check,
  // a timeout); it does not say which. Above 999: emscripten's own mark for an aborted fetch.
  int status = fetch->status;
  if (status == 0 || status > 999) {
    bool late = emscripten_get_now() - flight.started_ms >= double(kTimeoutMs) - 50;
    out.error = late ? "no answer within " + std::to_string(kTimeoutMs / 1000) + " s"
                     : "the browser got no answer (offline, no server, or this page's origin is "
                       "not allowed by the server)";
    return out;
  }
  out.status = status;
  if (fetch->data && fetch->numBytes > 0) out.body.assign(fetch->data, size_t(fetch->numBytes));
  size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length > 0) {
    std::string text(length, '\0');
    size_t written = emscripten_fetch_get_response_headers(fetch, text.data(), length);
    text.resize(std::min(strnlen(text.data(), written), length));
    out.headers = ParseHeaders(text);
  }
  return out;
}

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(std::string base_url) : base_url_(std::move(base_url)) {}

  ~FetchHttpClient() override {
    // Undelivered answers and unsent requests are dropped with their callbacks: their receivers
    // may be gone. The request on the wire finishes in the browser and frees itself.
    if (flight_) flight_->owner = nullptr;
  }

  void Send(HttpRequest request, Done done) override {
    waiting_.push_back(Job{std::move(request), std::move(done)});
    pending_++;
    StartNext();
  }

  int Deliver() override {
    std::deque<Answer> ready;
    ready.swap(answers_);
    // A callback may send the next request; its answer waits for the next Deliver().
    for (Answer& a : ready) {
      pending_--;
      if (a.done) a.done(a.response);
    }
    return int(ready.size());
  }

  int Pending() const override { return pending_; }

  // The page's thread cannot block: answers arrive from the browser's event loop only after this
  // frame's code has returned, so waiting here could only delay them. Returns at once.
  void WaitForAnswer(std::chrono::milliseconds) override {}

 private:
  static void Completed(emscripten_fetch_t* fetch) {
    Flight* flight = static_cast<Flight*>(fetch->userData);
    HttpResponse response = ReadResponse(fetch, *flight);
    emscripten_fetch_close(fetch);
    std::unique_ptr<Flight> owned(flight);
    if (FetchHttpClient* client = flight->owner) client->Finished(std::move(owned), response);
  }

  void Finished(std::unique_ptr<Flight> flight, HttpResponse response) {
    flight_ = nullptr;
    answers_.push_back(Answer{std::move(response), std::move(flight->job.done)});
    StartNext();
  }

  void StartNext() {
    while (!flight_ && !waiting_.empty()) {
      Job job = std::move(waiting_.front());
      waiting_.pop_front();
      std::string refusal = Refusal(job.request);
      if (!refusal.empty()) {
        HttpResponse refused;
        refused.error = std::move(refusal);
        answers_.push_back(Answer{std::move(refused), std::move(job.done)});
        continue;
      }
      Start(std::move(job));
    }
  }

  // Why the browser would refuse this request outright, or "".
  static std::string Refusal(const HttpRequest& r) {
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE")
      return "unsupported method " + r.method;
    if (!ValidHeader("Content-Type", r.content_type)) return "malformed header Content-Type";
    for (const auto& [name, value] : r.headers)
      if (!ValidHeader(name, value)) return "malformed header " + name;
    return "";
  }

  void Start(Job job) {
    auto flight = std::make_unique<Flight>();
    flight->owner = this;
    flight->url = base_url_ + job.request.path;
    const HttpRequest& r = job.request;
    if (r.method != "GET")
      flight->header_text.insert(flight->header_text.end(), {"Content-Type", r.content_type});
    for (const auto& [name, value] : r.headers)
      flight->header_text.insert(flight->header_text.end(), {name, value});
    for (const std::string& s : flight->header_text) flight->header_list.push_back(s.c_str());
    flight->header_list.push_back(nullptr);
    flight->job = std::move(job);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const std::string& method = flight->job.request.method;
    std::memcpy(attr.requestMethod, method.c_str(), method.size() + 1);
    // Straight to the network: never a copy kept in IndexedDB.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = kTimeoutMs;
    attr.withCredentials = EM_FALSE;  // the token goes in Authorization; no cookies
    attr.requestHeaders = flight->header_list.data();
    const std::string& body = flight->job.request.body;
    attr.requestData = body.empty() ? nullptr : body.data();
    attr.requestDataSize = body.size();
    attr.onsuccess = &Completed;  // any HTTP status, 2xx here
    attr.onerror = &Completed;    // other statuses, and no answer at all
    attr.userData = flight.get();
    flight->started_ms = emscripten_get_now();
    // The browser may fail the send at once: the callback then runs inside this call, finishes
    // the flight and starts the next, so nothing of it is touched afterwards.
    flight_ = flight.release();
    emscripten_fetch(&attr, flight_->url.c_str());
  }

  std::string base_url_;
  std::deque<Job> waiting_;
  Flight* flight_ = nullptr;  // owned by the browser until its callback
  std::deque<Answer> answers_;
  int pending_ = 0;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url, std::string* error) {
  std::optional<std::string> address = ServerAddress(base_url, error);
  if (!address) return nullptr;
  // The same build runs under node for the headless runner, which has no XMLHttpRequest.
  if (!EM_ASM_INT({ return typeof XMLHttpRequest == 'function'; })) {
    if (error) *error = "online play needs a browser in this build";
    return nullptr;
  }
  // The page takes the address from its query; one the browser cannot parse would make every
  // request throw.
  int parses = EM_ASM_INT(
      {
        try {
          new URL(UTF8ToString($0));
          return 1;
        } catch (e) {
          return 0;
        }
      },
      address->c_str());
  if (!parses) {
    if (error) *error = "the browser cannot read that address";
    return nullptr;
  }
  return std::make_unique<FetchHttpClient>(*address);
}

}  // namespace net
