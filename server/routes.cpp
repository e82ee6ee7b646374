/*
 * Serves the HTTP API in JSON, with save data as raw bytes. A request first meets the per-address
 * limit in the pre-routing handler, then Dispatch picks a handler by path and method, which checks
 * token, input and, for writes, the per-account limit before it calls a Backend service.
 * Authorize, Account_limit, Parse_object and Check_save_name write the refusal themselves, so
 * their callers just return, while String_member, Query_int and Parse_if_match leave the answer to
 * the caller. Last, the post-routing handler adds CORS headers and the logger writes one line,
 * timed from a per-thread start.
 */
#include "routes.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

namespace vs_server {

namespace {

using json = nlohmann::json;
using Req = httplib::Request;
using Res = httplib::Response;

// dump throws if a string in body is not valid UTF-8; the exception handler in Install_routes then
// answers 500.
void Answer(Res& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Error(Res& res, int status, const char* code, const std::string& message) {
  Answer(res, status, json{{"code", code}, {"message", message}});
}

// Callers deal with Ok before calling: here it shares the 500 with Failed. There is no default
// case, so a compiler that checks switches can point out a new Outcome.
void Answer_outcome(Res& res, Outcome outcome) {
  switch (outcome) {
    case Outcome::Bad_credentials:
      return Error(res, 401, "bad_credentials", "unknown player or wrong secret");
    case Outcome::Token_missing:
      return Error(res, 401, "token_missing", "this request needs a bearer token");
    case Outcome::Token_invalid:
      return Error(res, 401, "token_invalid", "the token is not valid");
    case Outcome::Token_expired:
      return Error(res, 401, "token_expired", "the token has expired; sign in again");
    case Outcome::Unknown_statistic:
      return Error(res, 404, "unknown_statistic", "no such statistic");
    case Outcome::Bad_value:
      return Error(res, 400, "bad_value", "not a value the game's score code can produce");
    case Outcome::No_save:
      return Error(res, 404, "no_save", "no cloud save of that name");
    case Outcome::Conflict:
      return Error(res, 409, "conflict", "the save has a newer version");
    case Outcome::Ok:
    case Outcome::Failed:
      break;
  }
  Error(res, 500, "internal", "the store failed; nothing was acknowledged");
}

void Rate_limited(Res& res, int64_t seconds) {
  res.set_header("Retry-After", std::to_string(seconds));
  Error(res, 429, "rate_limited", "too many requests; try again later");
}

double Now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Parses a JSON object body; an empty body counts as {} when `empty_ok`.
bool Parse_object(const Req& req, Res& res, json& out, bool empty_ok) {
  if (req.body.empty() && empty_ok) {
    out = json::object();
    return true;
  }
  // With exceptions off, malformed text yields a discarded value instead of a throw. Valid JSON of
  // another kind, such as [1], is refused as well, so handlers can look up members in the result.
  out = json::parse(req.body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    Error(res, 400, "bad_request", "the body must be a JSON object");
    return false;
  }
  return true;
}

bool String_member(const json& body, const char* name, std::string& out) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// True for an empty string, so Sign_in tests the length as well. The cast matters because isxdigit
// is undefined for negative char values.
bool Is_hex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A parameter that is present but empty is an error and does not get the fallback. The whole text
// must be a number in range: for count, 10 passes while 10x and 101 fail. out may hold a rejected
// number, so callers stop on false.
bool Query_int(const Req& req, const char* name, int64_t fallback, int64_t low, int64_t high,
               int64_t& out) {
  if (!req.has_param(name)) {
    out = fallback;
    return true;
  }
  std::string text = req.get_param_value(name);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

// Holds nothing but a reference to the Backend, so one object can serve requests on several
// threads; what belongs to one request travels in parameters. The Backend must outlive it.
class Routes {
 public:
  explicit Routes(Backend& b) : b_(b) {}

  void Dispatch(const Req& req, Res& res);

 private:
  bool Authorize(const Req& req, Res& res, std::string& player_id);
  bool Account_limit(const std::string& player_id, Res& res);

  void Health(Res& res);
  void Register(const Req& req, Res& res);
  void Sign_in(const Req& req, Res& res);
  void Profile(const Req& req, Res& res);
  void Get_stats(const Req& req, Res& res);
  void Post_stat(const Req& req, Res& res);
  void Leaderboard(const Req& req, Res& res, const std::string& name, bool around);
  void Get_save(const Req& req, Res& res, const std::string& name);
  void Put_save(const Req& req, Res& res, const std::string& name);
  void Save_versions(const Req& req, Res& res, const std::string& name);

  Backend& b_;
};

void Method_not_allowed(Res& res, const char* allow) {
  res.set_header("Allow", allow);
  Error(res, 405, "method_not_allowed", std::string("this path answers ") + allow);
}

// Fixed paths are compared first, then the two prefixes that carry a name. A name that is empty or
// holds a slash matches neither and falls through to the 404 at the end, whatever the method.
void Routes::Dispatch(const Req& req, Res& res) {
  const std::string& path = req.path;
  const std::string& m = req.method;
  auto is = [&](const char* method) { return m == method; };
  // Any other method on a known path: a browser's preflight for OPTIONS, else 405.
  auto other = [&](const char* allow) {
    if (is("OPTIONS")) return Answer_preflight(b_.Cross_origin, req, res, allow);
    Method_not_allowed(res, allow);
  };
  if (path == "/v1/health") return is("GET") ? Health(res) : other("GET");
  if (path == "/v1/guests") return is("POST") ? Register(req, res) : other("POST");
  if (path == "/v1/sessions") return is("POST") ? Sign_in(req, res) : other("POST");
  if (path == "/v1/profile") return is("GET") ? Profile(req, res) : other("GET");
  if (path == "/v1/stats") {
    if (is("GET")) return Get_stats(req, res);
    if (is("POST")) return Post_stat(req, res);
    return other("GET, POST");
  }
  const std::string boards = "/v1/leaderboards/", saves = "/v1/saves/";
  if (path.rfind(boards, 0) == 0) {
    std::string rest = path.substr(boards.size());
    bool around = false;
    const std::string suffix = "/around-me";
    // /v1/leaderboards/NAME/around-me leaves NAME with around set. The strict comparison demands
    // at least one character before the suffix.
    if (rest.size() > suffix.size() && rest.ends_with(suffix)) {
      rest.resize(rest.size() - suffix.size());
      around = true;
    }
    if (!rest.empty() && rest.find('/') == std::string::npos)
      return is("GET") ? Leaderboard(req, res, rest, around) : other("GET");
  }
  if (path.rfind(saves, 0) == 0) {
    std::string rest = path.substr(saves.size());
    const std::string suffix = "/versions";
    // /v1/saves/slot1/versions asks for the versions of slot1, while /v1/saves/versions has no
    // second slash before the word and so names a save called versions.
    if (rest.size() > suffix.size() && rest.ends_with(suffix)) {
      rest.resize(rest.size() - suffix.size());
      if (rest.find('/') == std::string::npos)
        return is("GET") ? Save_versions(req, res, rest) : other("GET");
    } else if (!rest.empty() && rest.find('/') == std::string::npos) {
      if (is("GET")) return Get_save(req, res, rest);
      if (is("PUT")) return Put_save(req, res, rest);
      return other("GET, PUT");
    }
  }
  Error(res, 404, "not_found", "no such route");
}

// player_id is filled from the token, and handlers use it instead of an id from the request, which
// keeps a player to their own data.
bool Routes::Authorize(const Req& req, Res& res, std::string& player_id) {
  std::string header = req.get_header_value("Authorization");
  const std::string bearer = "Bearer ";
  // The match is exact, capital B and the space included. A missing header or another scheme
  // becomes an empty token, so Authenticate picks the outcome for these too.
  std::string token = header.rfind(bearer, 0) == 0 ? header.substr(bearer.size()) : "";
  Outcome outcome = b_.Account_service.Authenticate(token, player_id);
  if (outcome == Outcome::Ok) return true;
  Answer_outcome(res, outcome);
  return false;
}

// The two writing handlers call this once the request's form has been checked, so a malformed
// request spends none of the account's tokens.
bool Routes::Account_limit(const std::string& player_id, Res& res) {
  int64_t wait = b_.Limit.Per_account->Take(player_id, Now_seconds());
  if (wait == 0) return true;
  Rate_limited(res, wait);
  return false;
}

void Routes::Health(Res& res) {
  if (!b_.Storage.Ping()) return Answer_outcome(res, Outcome::Failed);
  Answer(res, 200, json{{"ok", true}});
}

// No member of the body is used, but it must be empty or a JSON object. That is tested before
// Take, so a malformed body costs the address no registration.
void Routes::Register(const Req& req, Res& res) {
  json body;
  if (!Parse_object(req, res, body, true)) return;
  int64_t wait = b_.Limit.Register->Take(req.remote_addr, Now_seconds());
  if (wait > 0) return Rate_limited(res, wait);
  Guest guest;
  Outcome outcome = b_.Account_service.Register(guest);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  Answer(res, 201,
         json{{"player_id", guest.Player_id},
              {"secret", guest.Secret},
              {"display_name", guest.Display_name}});
}

// Errors of form answer 400 before the account service is asked; 401 is left for a well-formed id
// and secret that it rejects.
void Routes::Sign_in(const Req& req, Res& res) {
  json body;
  if (!Parse_object(req, res, body, false)) return;
  std::string player_id, secret;
  if (!String_member(body, "player_id", player_id) || !String_member(body, "secret", secret))
    return Error(res, 400, "bad_request", "player_id and secret must be strings");
  if (!Valid_player_id(player_id))
    return Error(res, 400, "bad_request", "player_id must be 1 to 12 digits");
  if (secret.size() != 64 || !Is_hex(secret))
    return Error(res, 400, "bad_request", "secret must be 64 hex digits");
  std::string token;
  Outcome outcome = b_.Account_service.Sign_in(player_id, secret, token);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  Answer(res, 200,
         json{{"player_id", player_id},
              {"token", token},
              {"expires_in", b_.Account_service.Token_ttl()}});
}

void Routes::Profile(const Req& req, Res& res) {
  std::string player_id, name;
  if (!Authorize(req, res, player_id)) return;
  Outcome outcome = b_.Account_service.Profile(player_id, name);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  Answer(res, 200, json{{"player_id", player_id}, {"display_name", name}});
}

void Routes::Get_stats(const Req& req, Res& res) {
  std::string player_id;
  if (!Authorize(req, res, player_id)) return;
  std::vector<Stat_row> rows;
  Outcome outcome = b_.Stat_service.Of_player(player_id, rows);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  // An explicit array, because a default json value is null and a player without rows would get
  // null instead of [].
  json list = json::array();
  for (const Stat_row& row : rows) list.push_back(json{{"name", row.Name}, {"value", row.Value}});
  Answer(res, 200, json{{"stats", list}});
}

void Routes::Post_stat(const Req& req, Res& res) {
  std::string player_id;
  if (!Authorize(req, res, player_id)) return;
  json body;
  if (!Parse_object(req, res, body, false)) return;
  std::string name;
  auto value = body.find("value");
  // is_number_integer refuses 12.0 as well as text, but accepts numbers parsed as unsigned; hence
  // the range test in the conversion below, which turns 9223372036854775808 into -1.
  if (!String_member(body, "name", name) || value == body.end() || !value->is_number_integer())
    return Error(res, 400, "bad_request", "name must be a string and value a whole number");
  if (name != kGold) return Answer_outcome(res, Outcome::Unknown_statistic);
  // An unsigned value too large for int64 is still just a bad score.
  int64_t number = value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX
                       ? -1
                       : value->get<int64_t>();
  if (!Account_limit(player_id, res)) return;
  int64_t best = 0;
  Outcome outcome = b_.Stat_service.Post(player_id, name, number, best);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  Answer(res, 200, json{{"name", name}, {"value", best}});
}

// A plain page needs no token; around-me does, as it has to know the player. start applies to
// plain pages alone, and count defaults to 50 for them and 10 for around-me.
void Routes::Leaderboard(const Req& req, Res& res, const std::string& name, bool around) {
  std::string player_id;
  if (around && !Authorize(req, res, player_id)) return;
  if (name != kGold) return Answer_outcome(res, Outcome::Unknown_statistic);
  int64_t start = 0, count = 0;
  if (!Query_int(req, "count", around ? 10 : 50, 1, 100, count))
    return Error(res, 400, "bad_request", "count must be a whole number from 1 to 100");
  if (!around && !Query_int(req, "start", 0, 0, INT32_MAX, start))
    return Error(res, 400, "bad_request", "start must be a whole number >= 0");
  std::vector<Rank_entry> page;
  int64_t total = 0;
  bool read = around ? b_.Board.Around(player_id, count, page) : b_.Board.Page(start, count, page);
  // The page and the total are separate reads, so a score posted between them can show in one and
  // not in the other.
  if (!read || !b_.Board.Total(total)) return Answer_outcome(res, Outcome::Failed);
  json entries = json::array();
  for (const Rank_entry& e : page)
    entries.push_back(json{{"position", e.Position},
                           {"player_id", e.Player_id},
                           {"display_name", e.Display_name},
                           {"value", e.Value}});
  Answer(res, 200, json{{"total", total}, {"entries", entries}});
}

bool Check_save_name(const std::string& name, Res& res) {
  if (Valid_save_name(name)) return true;
  Error(res, 400, "bad_request", "a save name is 1 to 32 letters, digits or _");
  return false;
}

void Routes::Get_save(const Req& req, Res& res, const std::string& name) {
  std::string player_id;
  if (!Authorize(req, res, player_id) || !Check_save_name(name, res)) return;
  Save_row save;
  Outcome outcome = b_.Save_service.Get(player_id, name, save);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  res.status = 200;
  // Version 7 goes out as "7", quotes included, the form an ETag requires and one that Put_save
  // takes back in If-Match.
  res.set_header("ETag", "\"" + std::to_string(save.Version) + "\"");
  res.set_content(save.Data, "application/octet-stream");
}

// If-Match: "<version>", the quotes optional.
bool Parse_if_match(const std::string& header, int64_t& version) {
  std::string text = header;
  // Quoted "7" and bare 7 both give 7. The size test keeps a lone quote from counting as both
  // ends; an empty pair of quotes, a weak tag W/"7" and -1 are refused.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, version);
  return !text.empty() && ec == std::errc() && ptr == end && version >= 0;
}

// If-Match is compulsory, so a client has to name the version it believes it replaces, and Put can
// answer Conflict to one that has fallen behind.
void Routes::Put_save(const Req& req, Res& res, const std::string& name) {
  std::string player_id;
  if (!Authorize(req, res, player_id) || !Check_save_name(name, res)) return;
  if (req.body.size() > kMaxSaveBytes)
    return Error(res, 413, "too_large", "a save is at most 65536 bytes");
  if (!req.has_header("If-Match"))
    return Error(res, 428, "version_required", "If-Match must name the version this replaces");
  int64_t expected = 0;
  if (!Parse_if_match(req.get_header_value("If-Match"), expected))
    return Error(res, 400, "bad_request", "If-Match must be a version number in quotes");
  if (!Account_limit(player_id, res)) return;
  int64_t version = 0;
  Outcome outcome = b_.Save_service.Put(player_id, name, expected, req.body, version);
  // Answered here because Answer_outcome has no version to give; current_version tells the client
  // what it has to catch up with.
  if (outcome == Outcome::Conflict)
    return Answer(res, 409,
                  json{{"code", "conflict"},
                       {"message", "the save has a newer version"},
                       {"current_version", version}});
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  Answer(res, 200, json{{"version", version}});
}

void Routes::Save_versions(const Req& req, Res& res, const std::string& name) {
  std::string player_id;
  if (!Authorize(req, res, player_id) || !Check_save_name(name, res)) return;
  std::vector<Save_version> versions;
  Outcome outcome = b_.Save_service.Versions(player_id, name, versions);
  if (outcome != Outcome::Ok) return Answer_outcome(res, outcome);
  json list = json::array();
  for (const Save_version& v : versions)
    list.push_back(json{{"version", v.Version}, {"size", v.Size}, {"saved_at", v.Saved_at}});
  // current is read from the first row, so this counts on Versions listing the newest first;
  // without rows it is 0.
  Answer(res, 200,
         json{{"current", versions.empty() ? 0 : versions.front().Version}, {"versions", list}});
}

// Set in the pre-routing handler and read in the logger. httplib carries a request through both on
// one thread, so requests on other threads cannot overwrite it.
thread_local std::chrono::steady_clock::time_point request_started;

}  // namespace

void Install_routes(httplib::Server& server, Backend& backend) {
  // The lambda holds a shared_ptr, so the Routes object lives as long as the server keeps the
  // handlers. backend is held by reference and must outlive the server.
  auto routes = std::make_shared<Routes>(backend);
  auto dispatch = [routes](const Req& req, Res& res) { routes->Dispatch(req, res); };
  // One catch-all per method: the router decides between 404 and 405 itself.
  const char* any = R"(/.*)";
  server.Get(any, dispatch);
  server.Post(any, dispatch);
  server.Put(any, dispatch);
  server.Delete(any, dispatch);
  server.Patch(any, dispatch);
  server.Options(any, dispatch);

  // Unknown paths, health checks and preflights count against this limit too, since it runs before
  // Dispatch, before a token is read or the store is asked.
  server.set_pre_routing_handler([&backend](const Req& req, Res& res) {
    request_started = std::chrono::steady_clock::now();
    int64_t wait = backend.Limit.Per_ip->Take(req.remote_addr, Now_seconds());
    if (wait == 0) return httplib::Server::HandlerResponse::Unhandled;
    Rate_limited(res, wait);
    return httplib::Server::HandlerResponse::Handled;
  });
  // httplib's own refusals (an oversized body, a malformed request, an unknown method) get the
  // same JSON form as ours; answers that already have a body are left alone.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const Req&, Res& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    if (res.status == 413)
      Error(res, 413, "too_large", "the body is over the limit");
    else if (res.status == 404)
      Error(res, 404, "not_found", "no such route");
    else if (res.status == 405)
      Error(res, 405, "method_not_allowed", "method not allowed");
    else if (res.status >= 500)
      Error(res, res.status, "internal", "the server failed; nothing was acknowledged");
    else
      Error(res, res.status, "bad_request", "the request could not be read");
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The exception's text is not passed on; the client gets the same status and code as for a
  // failed store.
  server.set_exception_handler([](const Req&, Res& res, std::exception_ptr) {
    Error(res, 500, "internal", "the server failed; nothing was acknowledged");
  });
  // After every answer is made, httplib's own refusals and the rate limit's 429 included: a page
  // that cannot read a 429 would see only a network failure and never its Retry-After.
  server.set_post_routing_handler(
      [&backend](const Req& req, Res& res) { Add_cors_headers(backend.Cross_origin, req, res); });
  // The path only: query strings never reach the log, nor do bodies or headers.
  server.set_logger([&backend](const Req& req, const Res& res) {
    // A request httplib refused before routing has no start time: logged as 0.
    auto micros = request_started == std::chrono::steady_clock::time_point{}
                      ? 0
                      : std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - request_started)
                            .count();
    // Reset so that a later request on this thread, refused before routing, is not timed from this
    // one's start.
    request_started = {};
    std::lock_guard lock(backend.Log.Mutex);
    // Method, path, status, body bytes and microseconds: GET /v1/health 200 11 85, as {"ok":true}
    // is 11 bytes. Writing under the lock keeps lines from different threads whole.
    std::fprintf(backend.Log.Out, "%s %s %d %zu %lld\n", req.method.c_str(), req.path.c_str(),
                 res.status, res.body.size(), static_cast<long long>(micros));
    std::fflush(backend.Log.Out);
  });
}

}  // namespace vs_server
