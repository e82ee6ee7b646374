/*
 * Turns store results into Outcome values for guest accounts, scores and saves. Register stores
 * only a keyed hash of a random secret, Sign_in trades id and secret for a signed token, and
 * Authenticate turns that token back into a player id. Post writes the store first and the ranks
 * second, so Load has to run before it to fill the ranks and set the sequence. Saves keeps no
 * state of its own and leaves version checks to the store.
 */
#include "services.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "score_code.h"

namespace vs_server {

namespace {

// After this many taken ids in a row the id range grows by a digit.
constexpr int kTriesPerWidth = 5;
constexpr int kMaxIdDigits = 12;

}  // namespace

int64_t Unix_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Reached_at is kept in this unit, while Created_at is in seconds; Check_rise has to divide only
// the first by 1e6.
int64_t Unix_micros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Accepts 1 to 12 digits, the same limit that stops Register from making longer ids.
bool Valid_player_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxIdDigits) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Valid_save_name(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string Hash_guest_secret(const Key& secret_key, const unsigned char* secret, size_t size) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, secret, size, secret_key.data(), secret_key.size());
  // The hash is raw bytes that may include zeros, so the length is passed rather than found.
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Draws random ids until the store accepts one, relying on its Duplicate answer instead of looking
// first, so two registrations cannot both get the same id. The plain secret leaves only through
// `out`.
Outcome Accounts::Register(Guest& out) {
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  Account_row row;
  row.Secret_hash = Hash_guest_secret(secret_key_, secret, sizeof secret);
  // The first ids are 5 to 7 digits, as the game's ids always were.
  uint64_t low = 10000, high = 10000000;
  for (int attempt = 0;; ++attempt) {
    // Tries 0 to 4 draw from 10000 to 9999999, tries 5 to 9 from the 8-digit ids, and so on up to
    // 12 digits at try 25. At try 30 `high` is 10^12, which has 13 digits, and registration fails.
    if (attempt > 0 && attempt % kTriesPerWidth == 0) {
      if (std::to_string(high).size() > kMaxIdDigits) return Outcome::Failed;
      low = high;
      high *= 10;
    }
    row.Player_id = std::to_string(low + Random_below(high - low));
    row.Display_name = "User_" + row.Player_id;
    Store_status status = store_.Create_account(row, Unix_seconds());
    if (status == Store_status::Ok) break;
    if (status != Store_status::Duplicate) return Outcome::Failed;
  }
  out = Guest{row.Player_id, To_hex(secret, sizeof secret), row.Display_name};
  sodium_memzero(secret, sizeof secret);
  return Outcome::Ok;
}

// A malformed id, an unknown id and a wrong secret give the same answer, so the caller cannot tell
// which ids exist from the outcome.
Outcome Accounts::Sign_in(const std::string& player_id, const std::string& secret,
                          std::string& token) {
  unsigned char raw[32];
  if (!Valid_player_id(player_id) || !From_hex(secret, raw, sizeof raw))
    return Outcome::Bad_credentials;
  std::string hash = Hash_guest_secret(secret_key_, raw, sizeof raw);
  sodium_memzero(raw, sizeof raw);
  Account_row account;
  Store_status status = store_.Find_account(player_id, account);
  if (status == Store_status::Not_found) return Outcome::Bad_credentials;
  if (status != Store_status::Ok) return Outcome::Failed;
  // sodium_memcmp needs equal lengths, hence the size test first; its time does not depend on
  // where the bytes differ.
  if (account.Secret_hash.size() != hash.size() ||
      sodium_memcmp(account.Secret_hash.data(), hash.data(), hash.size()) != 0)
    return Outcome::Bad_credentials;
  token = signer_.Sign(player_id, Unix_seconds() + ttl_);
  return Outcome::Ok;
}

Outcome Accounts::Authenticate(const std::string& token, std::string& player_id) const {
  if (token.empty()) return Outcome::Token_missing;
  switch (signer_.Verify(token, Unix_seconds(), player_id)) {
    case Token_check::Ok:
      return Outcome::Ok;
    case Token_check::Expired:
      return Outcome::Token_expired;
    case Token_check::Invalid:
      break;
  }
  return Outcome::Token_invalid;
}

Outcome Accounts::Profile(const std::string& player_id, std::string& display_name) {
  Account_row account;
  Store_status status = store_.Find_account(player_id, account);
  // The token verified but its account does not exist, so the token is treated as invalid.
  if (status == Store_status::Not_found) return Outcome::Token_invalid;
  if (status != Store_status::Ok) return Outcome::Failed;
  display_name = account.Display_name;
  return Outcome::Ok;
}

bool Stats::Load() {
  std::vector<Stat_row> rows;
  if (store_.All_stats(kGold, rows) != Store_status::Ok) return false;
  // Starting at 0 makes an empty table continue with sequence 1.
  int64_t max_seq = 0;
  for (const Stat_row& row : rows) max_seq = std::max(max_seq, row.Seq);
  next_seq_ = max_seq + 1;
  return ranks_.Load(rows);
}

Outcome Stats::Post(const std::string& player_id, const std::string& name, int64_t value,
                    int64_t& best) {
  if (name != kGold) return Outcome::Unknown_statistic;
  if (!Valid_score_code(value)) return Outcome::Bad_value;
  if (ceiling_) {
    Outcome rise = Check_rise(player_id, value);
    if (rise != Outcome::Ok) return rise;
  }
  Stat_row row;
  // A sequence number is used up even when the post fails or does not beat the best, so gaps are
  // normal. `row` returns the best that stands, which may be higher than `value`.
  if (store_.Post_best(player_id, name, value, Unix_micros(), next_seq_++, row) != Store_status::Ok)
    return Outcome::Failed;
  // The store holds the best already; a rank that could not follow answers a failure, so the
  // client posts again rather than see a wrong place.
  if (!ranks_.Set(player_id, row.Display_name, row.Value, row.Reached_at, row.Seq))
    return Outcome::Failed;
  best = row.Value;
  return Outcome::Ok;
}

// Passes the ceiling the old amount, the new amount and the seconds between them. Without a stored
// best the rise is measured from 0 since the account was created.
Outcome Stats::Check_rise(const std::string& player_id, int64_t value) {
  std::vector<Stat_row> rows;
  if (store_.Player_stats(player_id, rows) != Store_status::Ok) return Outcome::Failed;
  double from = 0, seconds = 0;
  const double now = double(Unix_micros()) / 1e6;
  auto best =
      std::find_if(rows.begin(), rows.end(), [](const Stat_row& r) { return r.Name == kGold; });
  if (best != rows.end()) {
    if (value <= best->Value) return Outcome::Ok;  // keeps the stored best
    from = Score_amount(best->Value);
    seconds = now - double(best->Reached_at) / 1e6;
  } else {
    Account_row account;
    if (store_.Find_account(player_id, account) != Store_status::Ok) return Outcome::Failed;
    seconds = now - double(account.Created_at);
  }
  return ceiling_->Allows(from, Score_amount(value), seconds) ? Outcome::Ok
                                                              : Outcome::Implausible_score;
}

Outcome Stats::Of_player(const std::string& player_id, std::vector<Stat_row>& out) {
  return store_.Player_stats(player_id, out) == Store_status::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Get(const std::string& player_id, const std::string& name, Save_row& out) {
  Store_status status = store_.Get_save(player_id, name, out);
  if (status == Store_status::Not_found) return Outcome::No_save;
  return status == Store_status::Ok ? Outcome::Ok : Outcome::Failed;
}

// `expected` is the version the caller last saw. On Conflict `version` receives the one that
// stands, so the caller can tell what it missed.
Outcome Saves::Put(const std::string& player_id, const std::string& name, int64_t expected,
                   const std::string& data, int64_t& version) {
  Store_status status =
      store_.Put_save(player_id, name, expected, data, Unix_seconds(), kSavesKept, version);
  if (status == Store_status::Conflict) return Outcome::Conflict;
  return status == Store_status::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Versions(const std::string& player_id, const std::string& name,
                        std::vector<Save_version>& out) {
  return store_.Save_versions(player_id, name, out) == Store_status::Ok ? Outcome::Ok
                                                                        : Outcome::Failed;
}

}  // namespace vs_server
