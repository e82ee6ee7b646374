/*
 * Turns one HTTP request into one answer for the game's API. Handle wraps Route, which charges the
 * caller's address, finds the table row that fits path and method, checks the bearer token where
 * the row asks for one, spends the row's own budgets and then calls its handler. Handlers check
 * the input's shape, pass the work to a service in Backend and turn the Outcome into a status and
 * body. Budgets keyed by player need the id from the token check, so that order must hold. State
 * that outlives a request sits behind Backend, not here.
 */
#include "routes.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "client_address.h"
#include "metrics.h"

namespace vs_server {

namespace {

using json = nlohmann::json;

// What a handler gets besides the request: the player a token named and the path's {name}.
struct Call {
  // A reference, so a Call must not be kept past the handler's return.
  const HttpRequest& req;
  // Written by Authorize from the token, so handlers act on this player and not on an id from the
  // body or path.
  std::string player_id;  // set on routes that need a token
  std::string name;       // the {name} segment, where the path has one
};

using Handler = void (*)(const Backend&, const Call&, HttpResponse&);

enum class Access { Public, Token };

// The rate budgets a route spends besides the per-address one every request spends, as flags.
namespace budget {
// One bit each, so a route can join several with |. Spend looks only at the rows of kBudgets, so a
// new flag limits nothing until it has a row there.
enum : unsigned {
  kNone = 0,
  kRegistration = 1 << 0,
  kAccount = 1 << 1,
  kSignIn = 1 << 2,
  kTransferCode = 1 << 3,
  kTransferAddress = 1 << 4,
  kTransferFailures = 1 << 5,
};
}  // namespace budget

struct RouteRule {
  const char* method;
  const char* path;  // "/"-separated; a "{name}" segment matches any one non-empty segment
  Access access;
  unsigned budgets;
  Handler handler;
};

// What a budget's buckets are keyed by.
enum class KeyedBy { Address, Player, ClaimedPlayer, Everyone };

// Ties a flag to the limiter it spends from. The limiter is a pointer to a member of Limits, so
// the table can be constexpr and name it before any Limits object exists; Spend applies it to the
// Backend's own.
struct BudgetRule {
  unsigned flag;
  const char* name;  // in the metrics
  std::unique_ptr<Limiter> Limits::*limiter;
  KeyedBy key;
  bool peek;  // only refuses while empty; the handler spends it
};

// In the order they are spent.
constexpr BudgetRule kBudgets[] = {
    {budget::kRegistration, "registration", &Limits::registration, KeyedBy::Address, false},
    {budget::kAccount, "account", &Limits::per_account, KeyedBy::Player, false},
    {budget::kSignIn, "sign_in", &Limits::sign_in, KeyedBy::ClaimedPlayer, false},
    {budget::kTransferCode, "transfer_code", &Limits::transfer_codes, KeyedBy::Player, false},
    {budget::kTransferAddress, "transfer", &Limits::transfer_address, KeyedBy::Address, false},
    {budget::kTransferFailures, "transfer_failure", &Limits::transfer_failures, KeyedBy::Everyone,
     true},
};

// The one bucket of a budget keyed by everyone.
constexpr char kEveryone[] = "*";

// dump() throws on a string that is not valid UTF-8; Handle then replaces the answer with a 500.
void Answer(HttpResponse& res, int status, const json& body) {
  res.status = status;
  res.content_type = "application/json";
  res.body = body.dump();
}

// The one place where outcomes become statuses and error codes. Handlers must deal with Ok before
// calling this: Ok falls through to the 500 at the end, as Failed does.
void AnswerOutcome(HttpResponse& res, Outcome outcome) {
  switch (outcome) {
    case Outcome::BadCredentials:
      return SetError(res, 401, "bad_credentials", "unknown player or wrong secret");
    case Outcome::TokenMissing:
      return SetError(res, 401, "token_missing", "this request needs a bearer token");
    case Outcome::TokenInvalid:
      return SetError(res, 401, "token_invalid", "the token is not valid");
    case Outcome::TokenExpired:
      return SetError(res, 401, "token_expired", "the token has expired; sign in again");
    case Outcome::UnknownStatistic:
      return SetError(res, 404, "unknown_statistic", "no such statistic");
    case Outcome::BadValue:
      return SetError(res, 400, "bad_value", "not a value the game's score code can produce");
    case Outcome::ImplausibleScore:
      return SetError(res, 422, "implausible_score",
                      "more lifetime gold than an account of this age can have");
    case Outcome::NoSave:
      return SetError(res, 404, "no_save", "no cloud save of that name");
    case Outcome::Conflict:
      return SetError(res, 409, "conflict", "the save has a newer version");
    case Outcome::UnknownCode:
      return SetError(res, 404, "unknown_code", "no such transfer code, or it was used");
    case Outcome::CodeExpired:
      return SetError(res, 410, "code_expired", "the transfer code has expired");
    case Outcome::Banned:
      return SetError(res, 403, "banned", "this account is banned");
    case Outcome::Unavailable:
      return SetError(res, 503, "unavailable", "the server cannot do its work now");
    case Outcome::Ok:
    case Outcome::Failed:
      break;
  }
  SetError(res, 500, "internal", "the store failed; nothing was acknowledged");
}

// Which budget ran out: "ip" or a route budget's name.
void RateLimited(HttpResponse& res, int64_t seconds, const char* limit) {
  // The label is "ip" or a name from kBudgets, so the number of counters stays small however many
  // clients are refused.
  metrics::DefaultRegistry()
      .GetCounter("veinstrike_rate_limited_total", "Requests refused by a rate limit, by limit",
                  {{"limit", limit}})
      .Increment();
  SetError(res, 429, "rate_limited", "too many requests; try again later");
  // Callers come here only with a wait above 0, so a client is never told to retry after 0
  // seconds.
  res.SetHeader("Retry-After", std::to_string(seconds));
}

// Uses the steady clock because setting the system's date must neither refill nor drain a bucket.
// The value is not a time of day.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Parses a JSON object body; an empty body counts as {} when `empty_ok`.
bool ParseObject(const HttpRequest& req, HttpResponse& res, json& out, bool empty_ok) {
  // Only a body of zero length counts as absent; one of blanks goes to the parser and is refused.
  if (req.body.empty() && empty_ok) {
    out = json::object();
    return true;
  }
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception, so bad input ends in a 400 and not in Handle's 500. Valid JSON that is no object,
  // such as [] or 5, is refused too.
  out = json::parse(req.body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    SetError(res, 400, "bad_request", "the body must be a JSON object");
    return false;
  }
  return true;
}

// Converts nothing: a number where a string is due counts as missing, and `out` then keeps its old
// value.
bool StringMember(const json& body, const char* name, std::string& out) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// True for an empty string, so callers must check the length themselves. The cast matters because
// isxdigit is undefined for negative values, which a plain char can hold for bytes above 127.
bool IsHex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A whole number from `low` to `high` (digits only); nullopt otherwise.
std::optional<int64_t> ParseWhole(std::string_view text, int64_t low, int64_t high) {
  int64_t out = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is caught by
  // ptr != end. "99999999999999999999" does not fit in 64 bits and is caught by ec. "-5" does
  // parse, and a `low` of 0 or more turns it away.
  if (text.empty() || ec != std::errc() || ptr != end || out < low || out > high)
    return std::nullopt;
  return out;
}

// False means the parameter was given but is not a whole number in range; `out` is then untouched
// and the caller answers 400. The fallback is not checked against the range, so it must lie inside
// it.
bool QueryInt(const HttpRequest& req, const char* name, int64_t fallback, int64_t low, int64_t high,
              int64_t& out) {
  std::optional<std::string> text = req.Param(name);
  if (!text) {
    out = fallback;
    return true;
  }
  std::optional<int64_t> value = ParseWhole(*text, low, high);
  if (value) out = *value;
  return value.has_value();
}

void Health(const Backend& b, const Call&, HttpResponse& res) {
  std::string why;
  Outcome outcome = b.health.Check(why);
  // Handled before AnswerOutcome so that the body carries the reason Check gave and not the fixed
  // text.
  if (outcome == Outcome::Unavailable) return SetError(res, 503, "unavailable", why);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200, json{{"ok", true}});
}

// The body is parsed only to refuse a malformed one; nothing in it is used.
void Register(const Backend& b, const Call& call, HttpResponse& res) {
  json body;
  if (!ParseObject(call.req, res, body, true)) return;
  Guest guest;
  Outcome outcome = b.accounts.Register(guest);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 201,
         json{{"player_id", guest.player_id},
              {"secret", guest.secret},
              {"display_name", guest.display_name}});
}

// Runs after Spend, so an attempt whose secret has the wrong shape has already cost the named
// player's bucket a token. The shape checks keep such requests from reaching the accounts service.
void SignIn(const Backend& b, const Call& call, HttpResponse& res) {
  json body;
  if (!ParseObject(call.req, res, body, false)) return;
  std::string player_id, secret;
  if (!StringMember(body, "player_id", player_id) || !StringMember(body, "secret", secret))
    return SetError(res, 400, "bad_request", "player_id and secret must be strings");
  if (!ValidPlayerId(player_id))
    return SetError(res, 400, "bad_request", "player_id must be 1 to 12 digits");
  // The length check also rules out the empty string, which IsHex alone would accept.
  if (secret.size() != 64 || !IsHex(secret))
    return SetError(res, 400, "bad_request", "secret must be 64 hex digits");
  std::string token;
  Outcome outcome = b.accounts.SignIn(player_id, secret, token);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200,
         json{{"player_id", player_id}, {"token", token}, {"expires_in", b.accounts.TokenTtl()}});
}

void NewTransferCode(const Backend& b, const Call& call, HttpResponse& res) {
  json body;
  if (!ParseObject(call.req, res, body, true)) return;
  std::string code;
  Outcome outcome = b.transfers.NewCode(call.player_id, code);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 201, json{{"code", code}, {"expires_in", b.transfers.CodeTtl()}});
}

void Transfer(const Backend& b, const Call& call, HttpResponse& res) {
  json body;
  if (!ParseObject(call.req, res, body, false)) return;
  std::string text;
  if (!StringMember(body, "code", text))
    return SetError(res, 400, "bad_request", "code must be a string");
  std::optional<std::string> code = Transfers::Clean(text);
  if (!code)
    return SetError(res, 400, "bad_request",
                    "a transfer code is 12 letters and digits, such as ABCD-EFGH-JKMN");
  Guest guest;
  Outcome outcome = b.transfers.Redeem(*code, guest);
  // The spending half of the failure budget, which Spend only peeked at. Just the outcomes of a
  // wrong or stale code are charged, so good codes and store failures cost nothing. Take's result
  // is ignored because this answer is already decided; an empty bucket shows up as a 429 on a
  // later transfer, whoever sends it.
  if (outcome == Outcome::UnknownCode || outcome == Outcome::CodeExpired)
    b.limits.transfer_failures->Take(kEveryone, NowSeconds());
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200,
         json{{"player_id", guest.player_id},
              {"secret", guest.secret},
              {"display_name", guest.display_name}});
}

void Profile(const Backend& b, const Call& call, HttpResponse& res) {
  std::string name;
  Outcome outcome = b.accounts.Profile(call.player_id, name);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200, json{{"player_id", call.player_id}, {"display_name", name}});
}

void GetStats(const Backend& b, const Call& call, HttpResponse& res) {
  std::vector<StatRow> rows;
  Outcome outcome = b.stats.OfPlayer(call.player_id, rows);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  // A default json value is null, so without this a player with no rows would get "stats": null
  // instead of an empty list.
  json list = json::array();
  for (const StatRow& row : rows) list.push_back(json{{"name", row.name}, {"value", row.value}});
  Answer(res, 200, json{{"stats", list}});
}

void PostStat(const Backend& b, const Call& call, HttpResponse& res) {
  json body;
  if (!ParseObject(call.req, res, body, false)) return;
  std::string name;
  auto value = body.find("value");
  // `value` may be dereferenced only after the end() test, so the order of these conditions
  // matters. 5 passes as an integer and 5.0 does not. 9223372036854775808 passes as unsigned, and
  // is turned into -1 below because int64 cannot hold it.
  if (!StringMember(body, "name", name) || value == body.end() || !value->is_number_integer())
    return SetError(res, 400, "bad_request", "name must be a string and value a whole number");
  if (name != kGold) return AnswerOutcome(res, Outcome::UnknownStatistic);
  // An unsigned value too large for int64 is still just a bad score.
  int64_t number = value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX
                       ? -1
                       : value->get<int64_t>();
  // Filled by Post and sent back in place of the number the client posted.
  int64_t best = 0;
  Outcome outcome = b.stats.Post(call.player_id, name, number, best);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200, json{{"name", name}, {"value", best}});
}

// Shared by both leaderboard routes. `total` comes from the stats service and is not the length of
// `page`, so a client can tell how far it may page on.
void AnswerBoard(HttpResponse& res, Outcome outcome, const std::vector<RankEntry>& page,
                 int64_t total) {
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  json entries = json::array();
  for (const RankEntry& e : page)
    entries.push_back(json{{"position", e.position},
                           {"player_id", e.player_id},
                           {"display_name", e.display_name},
                           {"value", e.value}});
  Answer(res, 200, json{{"total", total}, {"entries", entries}});
}

void Leaderboard(const Backend& b, const Call& call, HttpResponse& res) {
  if (call.name != kGold) return AnswerOutcome(res, Outcome::UnknownStatistic);
  int64_t start = 0, count = 0;
  if (!QueryInt(call.req, "count", 50, 1, 100, count))
    return SetError(res, 400, "bad_request", "count must be a whole number from 1 to 100");
  // The upper bound of 2147483647 keeps start + count far from overflowing int64. A larger start
  // gets the same 400 as a negative one.
  if (!QueryInt(call.req, "start", 0, 0, INT32_MAX, start))
    return SetError(res, 400, "bad_request", "start must be a whole number >= 0");
  std::vector<RankEntry> page;
  int64_t total = 0;
  Outcome outcome = b.stats.Board(start, count, page, total);
  AnswerBoard(res, outcome, page, total);
}

// Needs a token although the board itself is public, because the token's player is the one the
// page is built around.
void AroundMe(const Backend& b, const Call& call, HttpResponse& res) {
  if (call.name != kGold) return AnswerOutcome(res, Outcome::UnknownStatistic);
  int64_t count = 0;
  if (!QueryInt(call.req, "count", 10, 1, 100, count))
    return SetError(res, 400, "bad_request", "count must be a whole number from 1 to 100");
  std::vector<RankEntry> page;
  int64_t total = 0;
  Outcome outcome = b.stats.Around(call.player_id, count, page, total);
  AnswerBoard(res, outcome, page, total);
}

// On false the 400 is already in `res`, so the caller just returns.
bool CheckSaveName(const std::string& name, HttpResponse& res) {
  if (ValidSaveName(name)) return true;
  SetError(res, 400, "bad_request", "a save name is 1 to 32 letters, digits or _");
  return false;
}

void GetSave(const Backend& b, const Call& call, HttpResponse& res) {
  if (!CheckSaveName(call.name, res)) return;
  SaveRow save;
  Outcome outcome = b.saves.Get(call.player_id, call.name, save);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  res.status = 200;
  // The version in quotes is the form ParseIfMatch reads, so a client can send this ETag back
  // unchanged as If-Match: version 7 goes out as "7" with its quotes and comes back as 7.
  res.SetHeader("ETag", "\"" + std::to_string(save.version) + "\"");
  res.content_type = "application/octet-stream";
  res.body = std::move(save.data);
}

// If-Match: "<version>", the quotes optional.
std::optional<int64_t> ParseIfMatch(std::string_view text) {
  // The size test keeps a lone quote from counting as both the opening and the closing one. A pair
  // of quotes with nothing between leaves an empty text, which ParseWhole refuses, as it does *
  // and weak tags such as W/"7".
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return ParseWhole(text, 0, INT64_MAX);
}

// Replaces a save only if the client names the version it started from, so two devices cannot
// silently overwrite each other. The cheap checks on name, size and header come before the store
// is asked.
void PutSave(const Backend& b, const Call& call, HttpResponse& res) {
  if (!CheckSaveName(call.name, res)) return;
  if (call.req.body.size() > kMaxSaveBytes)
    return SetError(res, 413, "too_large", "a save is at most 65536 bytes");
  const std::string* if_match = call.req.Header("if-match");
  // A missing header gets its own status and is not read as "any version", which would let a
  // client overwrite a save it never saw.
  if (if_match == nullptr)
    return SetError(res, 428, "version_required", "If-Match must name the version this replaces");
  std::optional<int64_t> expected = ParseIfMatch(*if_match);
  if (!expected)
    return SetError(res, 400, "bad_request", "If-Match must be a version number in quotes");
  int64_t version = 0;
  // `version` is read after both Ok and Conflict. If a client sends 7 while the store holds 9, the
  // 409 carries current_version 9, so it can fetch that save and try again.
  Outcome outcome = b.saves.Put(call.player_id, call.name, *expected, call.req.body, version);
  if (outcome == Outcome::Conflict)
    return Answer(res, 409,
                  json{{"code", "conflict"},
                       {"message", "the save has a newer version"},
                       {"current_version", version}});
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  Answer(res, 200, json{{"version", version}});
}

void SaveVersions(const Backend& b, const Call& call, HttpResponse& res) {
  if (!CheckSaveName(call.name, res)) return;
  std::vector<SaveVersion> versions;
  Outcome outcome = b.saves.Versions(call.player_id, call.name, versions);
  if (outcome != Outcome::Ok) return AnswerOutcome(res, outcome);
  json list = json::array();
  for (const SaveVersion& v : versions)
    list.push_back(json{{"version", v.version}, {"size", v.size}, {"saved_at", v.saved_at}});
  // Takes the first entry as the current version, so this relies on Versions listing the newest
  // first. With no versions `current` is 0, and the empty() test keeps front() off an empty
  // vector.
  Answer(res, 200,
         json{{"current", versions.empty() ? 0 : versions.front().version}, {"versions", list}});
}

// Every route, once. The methods of one path are listed in the order their Allow header names
// them.
constexpr RouteRule kRoutes[] = {
    {"GET", "/v1/health", Access::Public, budget::kNone, Health},
    {"POST", "/v1/guests", Access::Public, budget::kRegistration, Register},
    {"POST", "/v1/sessions", Access::Public, budget::kSignIn, SignIn},
    {"GET", "/v1/profile", Access::Token, budget::kNone, Profile},
    {"GET", "/v1/stats", Access::Token, budget::kNone, GetStats},
    {"POST", "/v1/stats", Access::Token, budget::kAccount, PostStat},
    {"GET", "/v1/leaderboards/{name}", Access::Public, budget::kNone, Leaderboard},
    {"GET", "/v1/leaderboards/{name}/around-me", Access::Token, budget::kNone, AroundMe},
    {"GET", "/v1/saves/{name}", Access::Token, budget::kNone, GetSave},
    {"PUT", "/v1/saves/{name}", Access::Token, budget::kAccount, PutSave},
    {"GET", "/v1/saves/{name}/versions", Access::Token, budget::kNone, SaveVersions},
    {"POST", "/v1/transfer-codes", Access::Token, budget::kTransferCode | budget::kTransferAddress,
     NewTransferCode},
    {"POST", "/v1/transfers", Access::Public, budget::kTransferAddress | budget::kTransferFailures,
     Transfer},
};

// Whether `path` fits `pattern`; on a fit `name` receives the {name} segment, if any.
bool Matches(std::string_view pattern, std::string_view path, std::string& name) {
  // Each round takes one "/" and one segment off both strings. For /v1/saves/{name} and
  // /v1/saves/slot1, "v1" and "saves" must be equal, then {name} takes "slot1" and both run out
  // together. In the last segment find gives npos, so substr takes all that is left.
  while (!pattern.empty() && !path.empty()) {
    if (pattern.front() != '/' || path.front() != '/') return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    std::string_view want = pattern.substr(0, pattern.find('/'));
    std::string_view got = path.substr(0, path.find('/'));
    if (want == "{name}") {
      if (got.empty()) return false;
      // May be written even when the fit fails later: /v1/saves/a/versions against
      // /v1/saves/{name} sets "a" and then has path left over. Callers should use `name` only when
      // the result is true.
      name = got;
    } else if (want != got) {
      return false;
    }
    pattern.remove_prefix(want.size());
    path.remove_prefix(got.size());
  }
  // Both must be used up, so /v1/health/ does not fit /v1/health: its last "/" remains.
  return pattern.empty() && path.empty();
}

// The bearer token's player, or false with the refusal in `res`.
bool Authorize(const Backend& b, const HttpRequest& req, HttpResponse& res,
               std::string& player_id) {
  const std::string* header = req.Header("authorization");
  constexpr std::string_view kBearer = "Bearer ";
  // A missing header and another scheme both give an empty token, which still goes to
  // Authenticate, so the choice of refusal is made in one place. The prefix is compared exactly,
  // capital B and single space included.
  std::string token = header != nullptr && header->starts_with(kBearer)
                          ? header->substr(kBearer.size())
                          : std::string();
  Outcome outcome = b.accounts.Authenticate(token, player_id);
  if (outcome == Outcome::Ok) return true;
  AnswerOutcome(res, outcome);
  return false;
}

// The player id a sign-in's body names, or empty (the handler then refuses the body).
std::string ClaimedPlayer(const HttpRequest& req) {
  // The id is only a claim here, good for choosing a bucket and nothing more. SignIn parses the
  // body again and does the checking.
  json body = json::parse(req.body, nullptr, false);
  std::string player_id;
  if (body.is_object()) StringMember(body, "player_id", player_id);
  return player_id;
}

// Spends the route's budgets; false with the 429 in `res` when one is used up.
bool Spend(const Backend& b, unsigned budgets, const HttpRequest& req, const std::string& player_id,
           HttpResponse& res) {
  // A token taken from an earlier budget is not given back when a later one refuses. For a new
  // transfer code the player's bucket is charged first, and stays charged if the address's bucket
  // then turns out empty.
  for (const BudgetRule& rule : kBudgets) {
    if ((budgets & rule.flag) == 0) continue;
    std::string key = rule.key == KeyedBy::Address         ? RateLimitKey(req.client_address)
                      : rule.key == KeyedBy::Player        ? player_id
                      : rule.key == KeyedBy::ClaimedPlayer ? ClaimedPlayer(req)
                                                           : std::string(kEveryone);
    // Happens when a sign-in's body names no player. Skipping avoids one bucket shared by all such
    // requests; the handler answers them with a 400.
    if (key.empty()) continue;
    Limiter& limiter = *(b.limits.*rule.limiter);
    // Wait only asks, Take also spends. Both return the seconds until a token is there, 0 meaning
    // go ahead.
    int64_t wait = rule.peek ? limiter.Wait(key, NowSeconds()) : limiter.Take(key, NowSeconds());
    if (wait > 0) {
      RateLimited(res, wait, rule.name);
      return false;
    }
  }
  return true;
}

}  // namespace

// Replaces status, type and body but leaves headers alone, so callers may set headers before or
// after it.
void SetError(HttpResponse& res, int status, const char* code, const std::string& message) {
  Answer(res, status, json{{"code", code}, {"message", message}});
}

void Router::Route(const HttpRequest& req, HttpResponse& res) const {
  // Charged before the path is looked at, so unknown routes and bad tokens use up the address's
  // budget too.
  int64_t wait = b_.limits.per_ip->Take(RateLimitKey(req.client_address), NowSeconds());
  if (wait > 0) return RateLimited(res, wait, "ip");
  std::string allow;  // the methods of the routes whose path fits
  for (const RouteRule& route : kRoutes) {
    // A new Call for each row, so a name left by a failed match cannot reach another route's
    // handler.
    Call call{req, {}, {}};
    if (!Matches(route.path, req.path, call.name)) continue;
    // The path fits but the method does not, so the search goes on: another row may have the same
    // path. DELETE on /v1/stats passes two rows and collects "GET, POST".
    if (req.method != route.method) {
      allow += (allow.empty() ? "" : ", ") + std::string(route.method);
      continue;
    }
    // Holds the pattern, not the path sent, so save names stay out of it. Set before the token and
    // budget checks, so their refusals carry the route as well.
    res.route = std::string(route.method) + " " + route.path;
    if (route.access == Access::Token && !Authorize(b_, req, res, call.player_id)) return;
    if (!Spend(b_, route.budgets, req, call.player_id, res)) return;
    return route.handler(b_, call, res);
  }
  // An empty list means that no row's path fits, so even OPTIONS gets a 404 on an unknown path.
  if (allow.empty()) return SetError(res, 404, "not_found", "no such route");
  // Any other method on a known path: a browser's preflight for OPTIONS, else 405.
  if (req.method == "OPTIONS") return AnswerPreflight(b_.cors, req, res, allow);
  res.SetHeader("Allow", allow);
  SetError(res, 405, "method_not_allowed", "this path answers " + allow);
}

void Router::Handle(const HttpRequest& req, HttpResponse& res) const {
  try {
    Route(req, res);
  } catch (const std::exception&) {
    // Starts afresh because the handler may have set headers, a route or part of a body before it
    // threw.
    res = HttpResponse();
    SetError(res, 500, "internal", "the server failed; nothing was acknowledged");
  }
  // After every answer, the rate limit's 429 included: a page that cannot read a 429 would see
  // only a network failure and never its Retry-After.
  AddCorsHeaders(b_.cors, req, res);
}

}  // namespace vs_server
