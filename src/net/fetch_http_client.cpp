// The browser's HttpClient: each request goes out through the browser's own HTTP stack
// (emscripten_fetch over XMLHttpRequest), so the frame never waits for it. There are no threads
// on the web: the browser calls us back on the page's thread between frames, and the answers wait
// in a queue until the main loop calls Deliver(), as on the desktop.
//
// Requests go out one at a time in the order sent, as the desktop's worker sends them, so a read
// sent after a write sees it and answers arrive in the order asked. The browser holds each request
// to the deadline as a whole (XMLHttpRequest's timeout), and an answer announcing or bringing
// more than the bound is aborted as it arrives.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "net/http_client.h"
#include "net/request_queue.h"
#include "net/server_address.h"

namespace net {

namespace {

class FetchHttpClient;

// The request on the wire. The browser owns it until its callback: a client dropped meanwhile
// only clears `owner`, and the callback then frees it alone (closing a fetch in flight would not
// stop the browser writing into the freed record).
struct Flight {
  FetchHttpClient* owner = nullptr;
  QueuedRequest job;
  Limits limits;
  std::string url;
  std::vector<std::string> header_text;  // name, value, name, value...
  std::vector<const char*> header_list;  // the same, null-terminated, as emscripten_fetch takes it
  double started_ms = 0;
  bool too_large = false;  // aborted at the bound
  bool closing = false;    // finished: callbacks from here on are our own close's
};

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
    out.emplace_back(LowerCase(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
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
  if (flight.too_large) {
    out.error = TooLargeError(flight.limits);
    return out;
  }
  if (status == 0 || status > 999) {
    double deadline_ms = double(flight.limits.deadline.count());
    bool late = emscripten_get_now() - flight.started_ms >= deadline_ms - 50;
    out.error = late ? DeadlineError(flight.limits)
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
  FetchHttpClient(std::string base_url, Limits limits)
      : base_url_(std::move(base_url)), limits_(limits) {}

  ~FetchHttpClient() override {
    // Undelivered answers and unsent requests are dropped with their callbacks: their receivers
    // may be gone. The request on the wire finishes in the browser and frees itself.
    if (flight_) flight_->owner = nullptr;
  }

  void Send(HttpRequest request, Done done) override {
    answers_.Expect();
    waiting_.push_back(QueuedRequest{std::move(request), std::move(done)});
    StartNext();
  }

  int Deliver() override { return answers_.Deliver(); }
  int Pending() const override { return answers_.Pending(); }

  // The page's thread cannot block: answers arrive from the browser's event loop only after this
  // frame's code has returned, so waiting here could only delay them. Returns at once.
  void WaitForAnswer(std::chrono::milliseconds) override {}

 private:
  static void Completed(emscripten_fetch_t* fetch) {
    Flight* flight = static_cast<Flight*>(fetch->userData);
    if (!flight->closing) Finish(fetch);  // else our own close, from inside Finish
  }

  // The bytes announced or arrived so far: past the bound, the browser stops reading and the
  // request ends as failed.
  static void Progress(emscripten_fetch_t* fetch) {
    Flight* flight = static_cast<Flight*>(fetch->userData);
    uint64_t bound = flight->limits.max_answer_bytes;
    if (flight->closing || (fetch->totalBytes <= bound && fetch->dataOffset <= bound)) return;
    flight->too_large = true;
    // Closing alone would leave the browser reading on into a freed record; an aborted request
    // calls no callback of ours, so it is finished here.
    EM_ASM(
        {
          var xhr = Fetch.xhrs[$0 - 1];
          if (xhr) xhr.abort();
        },
        fetch->id);
    Finish(fetch);
  }

  static void Finish(emscripten_fetch_t* fetch) {
    Flight* flight = static_cast<Flight*>(fetch->userData);
    HttpResponse response = ReadResponse(fetch, *flight);
    flight->closing = true;
    emscripten_fetch_close(fetch);
    std::unique_ptr<Flight> owned(flight);
    if (FetchHttpClient* client = flight->owner) client->Finished(std::move(owned), response);
  }

  void Finished(std::unique_ptr<Flight> flight, HttpResponse response) {
    flight_ = nullptr;
    answers_.Add(std::move(response), std::move(flight->job.done));
    StartNext();
  }

  void StartNext() {
    while (!flight_ && !waiting_.empty()) {
      QueuedRequest job = std::move(waiting_.front());
      waiting_.pop_front();
      std::string refusal = Refusal(job.request);
      if (!refusal.empty()) {
        answers_.Add(Failed(std::move(refusal)), std::move(job.done));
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

  void Start(QueuedRequest job) {
    auto flight = std::make_unique<Flight>();
    flight->owner = this;
    flight->limits = limits_;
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
    attr.timeoutMSecs = static_cast<uint32_t>(limits_.deadline.count());
    attr.withCredentials = EM_FALSE;  // the token goes in Authorization; no cookies
    attr.requestHeaders = flight->header_list.data();
    const std::string& body = flight->job.request.body;
    attr.requestData = body.empty() ? nullptr : body.data();
    attr.requestDataSize = body.size();
    attr.onsuccess = &Completed;  // any HTTP status, 2xx here
    attr.onerror = &Completed;    // other statuses, and no answer at all
    attr.onprogress = &Progress;
    attr.userData = flight.get();
    flight->started_ms = emscripten_get_now();
    // The browser may fail the send at once: the callback then runs inside this call, finishes
    // the flight and starts the next, so nothing of it is touched afterwards.
    flight_ = flight.release();
    emscripten_fetch(&attr, flight_->url.c_str());
  }

  std::string base_url_;
  Limits limits_;
  std::deque<QueuedRequest> waiting_;
  Flight* flight_ = nullptr;  // owned by the browser until its callback
  AnswerQueue answers_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& base_url, std::string* error,
                                           Limits limits) {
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
  return std::make_unique<FetchHttpClient>(*address, limits);
}

}  // namespace net
