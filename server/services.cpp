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

int64_t UnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t UnixMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool ValidPlayerId(const std::string& id) {
  if (id.empty() || id.size() > kMaxIdDigits) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ValidSaveName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string HashGuestSecret(const Key& secret_key, const unsigned char* secret, size_t size) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, secret, size, secret_key.data(), secret_key.size());
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

Outcome Accounts::Register(Guest& out) {
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  AccountRow row;
  row.secret_hash = HashGuestSecret(secret_key_, secret, sizeof secret);
  // The first ids are 5 to 7 digits, as the game's ids always were.
  uint64_t low = 10000, high = 10000000;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0 && attempt % kTriesPerWidth == 0) {
      if (std::to_string(high).size() > kMaxIdDigits) return Outcome::Failed;
      low = high;
      high *= 10;
    }
    row.player_id = std::to_string(low + RandomBelow(high - low));
    row.display_name = "User_" + row.player_id;
    StoreStatus status = store_.CreateAccount(row, UnixSeconds());
    if (status == StoreStatus::Ok) break;
    if (status != StoreStatus::Duplicate) return Outcome::Failed;
  }
  out = Guest{row.player_id, ToHex(secret, sizeof secret), row.display_name};
  sodium_memzero(secret, sizeof secret);
  return Outcome::Ok;
}

Outcome Accounts::SignIn(const std::string& player_id, const std::string& secret,
                         std::string& token) {
  unsigned char raw[32];
  if (!ValidPlayerId(player_id) || !FromHex(secret, raw, sizeof raw))
    return Outcome::BadCredentials;
  std::string hash = HashGuestSecret(secret_key_, raw, sizeof raw);
  sodium_memzero(raw, sizeof raw);
  AccountRow account;
  StoreStatus status = store_.FindAccount(player_id, account);
  if (status == StoreStatus::NotFound) return Outcome::BadCredentials;
  if (status != StoreStatus::Ok) return Outcome::Failed;
  if (account.secret_hash.size() != hash.size() ||
      sodium_memcmp(account.secret_hash.data(), hash.data(), hash.size()) != 0)
    return Outcome::BadCredentials;
  token = signer_.Sign(player_id, UnixSeconds() + ttl_);
  return Outcome::Ok;
}

Outcome Accounts::Authenticate(const std::string& token, std::string& player_id) const {
  if (token.empty()) return Outcome::TokenMissing;
  switch (signer_.Verify(token, UnixSeconds(), player_id)) {
    case TokenCheck::Ok:
      return Outcome::Ok;
    case TokenCheck::Expired:
      return Outcome::TokenExpired;
    case TokenCheck::Invalid:
      break;
  }
  return Outcome::TokenInvalid;
}

Outcome Accounts::Profile(const std::string& player_id, std::string& display_name) {
  AccountRow account;
  StoreStatus status = store_.FindAccount(player_id, account);
  if (status == StoreStatus::NotFound) return Outcome::TokenInvalid;
  if (status != StoreStatus::Ok) return Outcome::Failed;
  display_name = account.display_name;
  return Outcome::Ok;
}

bool Stats::Load() {
  std::vector<StatRow> rows;
  if (store_.AllStats(kGold, rows) != StoreStatus::Ok) return false;
  int64_t max_seq = 0;
  for (const StatRow& row : rows) max_seq = std::max(max_seq, row.seq);
  next_seq_ = max_seq + 1;
  return ranks_.Load(rows);
}

Outcome Stats::Post(const std::string& player_id, const std::string& name, int64_t value,
                    int64_t& best) {
  if (name != kGold) return Outcome::UnknownStatistic;
  if (!ValidScoreCode(value)) return Outcome::BadValue;
  if (ceiling_) {
    Outcome rise = CheckRise(player_id, value);
    if (rise != Outcome::Ok) return rise;
  }
  StatRow row;
  if (store_.PostBest(player_id, name, value, UnixMicros(), next_seq_++, row) != StoreStatus::Ok)
    return Outcome::Failed;
  // The store holds the best already; a rank that could not follow answers a failure, so the
  // client posts again rather than see a wrong place.
  if (!ranks_.Set(player_id, row.display_name, row.value, row.reached_at, row.seq))
    return Outcome::Failed;
  best = row.value;
  return Outcome::Ok;
}

Outcome Stats::CheckRise(const std::string& player_id, int64_t value) {
  std::vector<StatRow> rows;
  if (store_.PlayerStats(player_id, rows) != StoreStatus::Ok) return Outcome::Failed;
  double from = 0, seconds = 0;
  const double now = double(UnixMicros()) / 1e6;
  auto best =
      std::find_if(rows.begin(), rows.end(), [](const StatRow& r) { return r.name == kGold; });
  if (best != rows.end()) {
    if (value <= best->value) return Outcome::Ok;  // keeps the stored best
    from = ScoreAmount(best->value);
    seconds = now - double(best->reached_at) / 1e6;
  } else {
    AccountRow account;
    if (store_.FindAccount(player_id, account) != StoreStatus::Ok) return Outcome::Failed;
    seconds = now - double(account.created_at);
  }
  return ceiling_->Allows(from, ScoreAmount(value), seconds) ? Outcome::Ok
                                                             : Outcome::ImplausibleScore;
}

Outcome Stats::OfPlayer(const std::string& player_id, std::vector<StatRow>& out) {
  return store_.PlayerStats(player_id, out) == StoreStatus::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Stats::Board(int64_t start, int64_t count, std::vector<RankEntry>& page, int64_t& total) {
  return ranks_.Page(start, count, page) && ranks_.Total(total) ? Outcome::Ok : Outcome::Failed;
}

Outcome Stats::Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& page,
                      int64_t& total) {
  return ranks_.Around(player_id, count, page) && ranks_.Total(total) ? Outcome::Ok
                                                                      : Outcome::Failed;
}

Outcome Saves::Get(const std::string& player_id, const std::string& name, SaveRow& out) {
  StoreStatus status = store_.GetSave(player_id, name, out);
  if (status == StoreStatus::NotFound) return Outcome::NoSave;
  return status == StoreStatus::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Put(const std::string& player_id, const std::string& name, int64_t expected,
                   const std::string& data, int64_t& version) {
  StoreStatus status =
      store_.PutSave(player_id, name, expected, data, UnixSeconds(), kSavesKept, version);
  if (status == StoreStatus::Conflict) return Outcome::Conflict;
  return status == StoreStatus::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Versions(const std::string& player_id, const std::string& name,
                        std::vector<SaveVersion>& out) {
  return store_.SaveVersions(player_id, name, out) == StoreStatus::Ok ? Outcome::Ok
                                                                      : Outcome::Failed;
}

Outcome Health::Check() { return store_.Ping() ? Outcome::Ok : Outcome::Failed; }

}  // namespace vs_server
