/*
 * Carries out the account, transfer, score, save and health operations on top of a store, and
 * turns store statuses into outcomes for the HTTP layer. Store and rank calls go through small
 * wrappers that count failures for the metrics. The store is handed keyed hashes of guest secrets
 * and transfer codes, while the readable forms go back to the caller. Scores are written to the
 * store first and to the ranks second, so the ranks can be rebuilt from the store. Stats must be
 * loaded before scores are posted, because loading sets the next sequence number.
 */
#include "services.h"

#include <sodium.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "metrics.h"
#include "score_code.h"

namespace vs_server {

namespace {

// Failures of the store (and of the ranks, where they live in Redis) count for the metrics
// endpoint: each one answered a request with 500.
metrics::Counter& Failures(const char* store) {
  return metrics::DefaultRegistry().GetCounter("veinstrike_store_errors_total",
                                               "Store operations that failed, by store",
                                               {{"store", store}});
}

// Only Failed is counted; NotFound, Duplicate, Conflict and the like are ordinary answers. The
// status passes through unchanged, so a call can be wrapped in place. The static reference looks
// the counter up once.
StoreStatus Counted(StoreStatus status) {
  static metrics::Counter& failures = Failures("database");
  if (status == StoreStatus::Failed) failures.Increment();
  return status;
}

bool CountedRanks(bool ok) {
  static metrics::Counter& failures = Failures("ranks");
  if (!ok) failures.Increment();
  return ok;
}

// After this many taken ids in a row the id range grows by a digit.
constexpr int kTriesPerWidth = 5;
// Bounds both the ids accepted from clients and how far Register may widen its range.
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

// The same secret and key must always give the same hash, since SignIn hashes again and compares;
// with another key no stored hash would match. A fast hash without a salt is enough because the
// secrets are 32 random bytes. The result is raw bytes that may include zeros, so use its size
// rather than treating it as a C string.
std::string HashGuestSecret(const Key& secret_key, const unsigned char* secret, size_t size) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, secret, size, secret_key.data(), secret_key.size());
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

namespace {

// A fresh guest secret: its hex for the player, its keyed hash for the store.
void NewSecret(const Key& secret_key, std::string& hex, std::string& hash) {
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  hash = HashGuestSecret(secret_key, secret, sizeof secret);
  hex = ToHex(secret, sizeof secret);
  sodium_memzero(secret, sizeof secret);
}

}  // namespace

// Draws random ids until the store accepts one, and writes the guest out only then. Five tries in
// the first range are followed by five for each added digit: from 10000000, from 100000000, and so
// on up to twelve digits. After 30 taken ids in all it gives up.
Outcome Accounts::Register(Guest& out) {
  std::string secret;
  AccountRow row;
  NewSecret(secret_key_, secret, row.secret_hash);
  // The first ids are 5 to 7 digits, as the game's ids always were.
  uint64_t low = 10000, high = 10000000;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0 && attempt % kTriesPerWidth == 0) {
      // The bound is exclusive, so 10^11, which has twelve digits, may still grow to 10^12; that
      // one has thirteen and ends the search.
      if (std::to_string(high).size() > kMaxIdDigits) return Outcome::Failed;
      low = high;
      high *= 10;
    }
    row.player_id = std::to_string(low + RandomBelow(high - low));
    row.display_name = "User_" + row.player_id;
    // The insert itself tells whether the id is taken. A lookup beforehand would leave a gap in
    // which another registration could take it.
    StoreStatus status = Counted(store_.CreateAccount(row, UnixSeconds()));
    if (status == StoreStatus::Ok) break;
    if (status != StoreStatus::Duplicate) return Outcome::Failed;
  }
  out = Guest{row.player_id, secret, row.display_name};
  return Outcome::Ok;
}

// A malformed id, an unknown player and a wrong secret all get the same answer, so a caller cannot
// learn from it which ids exist.
Outcome Accounts::SignIn(const std::string& player_id, const std::string& secret,
                         std::string& token) {
  unsigned char raw[32];
  if (!ValidPlayerId(player_id) || !FromHex(secret, raw, sizeof raw))
    return Outcome::BadCredentials;
  std::string hash = HashGuestSecret(secret_key_, raw, sizeof raw);
  sodium_memzero(raw, sizeof raw);
  AccountRow account;
  StoreStatus status = Counted(store_.FindAccount(player_id, account));
  if (status == StoreStatus::NotFound) return Outcome::BadCredentials;
  if (status != StoreStatus::Ok) return Outcome::Failed;
  // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
  // sides. It takes equal time wherever the bytes differ.
  if (account.secret_hash.size() != hash.size() ||
      sodium_memcmp(account.secret_hash.data(), hash.data(), hash.size()) != 0)
    return Outcome::BadCredentials;
  // Checked after the secret, so only someone who holds it learns of the ban.
  if (account.banned) return Outcome::Banned;
  // The token carries the account's generation, and Authenticate passes the stored generation to
  // Verify.
  token = signer_.Sign(player_id, UnixSeconds() + ttl_, account.token_generation);
  return Outcome::Ok;
}

// The claimed id is read before the signature is checked, because Verify needs the generation from
// that player's account. Until then the claim serves only to find the row. Callers should use
// player_id only when the outcome is Ok.
Outcome Accounts::Authenticate(const std::string& token, std::string& player_id) {
  if (token.empty()) return Outcome::TokenMissing;
  std::string claimed;
  if (!TokenSigner::Claimed(token, claimed)) return Outcome::TokenInvalid;
  AccountRow account;
  StoreStatus status = Counted(store_.FindAccount(claimed, account));
  if (status == StoreStatus::NotFound) return Outcome::TokenInvalid;
  if (status != StoreStatus::Ok) return Outcome::Failed;
  switch (signer_.Verify(token, UnixSeconds(), account.token_generation, player_id)) {
    case TokenCheck::Ok:
      // The account is read on every call, so a ban also stops tokens that were signed before it.
      return account.banned ? Outcome::Banned : Outcome::Ok;
    case TokenCheck::Expired:
      return Outcome::TokenExpired;
    case TokenCheck::Invalid:
      break;
  }
  return Outcome::TokenInvalid;
}

Outcome Accounts::Profile(const std::string& player_id, std::string& display_name) {
  AccountRow account;
  StoreStatus status = Counted(store_.FindAccount(player_id, account));
  // The account may have gone since the token was checked; the token then no longer names anyone.
  if (status == StoreStatus::NotFound) return Outcome::TokenInvalid;
  if (status != StoreStatus::Ok) return Outcome::Failed;
  display_name = account.display_name;
  return Outcome::Ok;
}

// Brings a typed code to the form NewCode hashed: no spaces or dashes, and upper case. Anything
// outside the alphabet, or of the wrong length, gives no value.
std::optional<std::string> Transfers::Clean(std::string_view text) {
  std::string code;
  for (char c : text) {
    if (c == ' ' || c == '-') continue;
    // The cast matters because toupper is undefined for negative char values, which bytes above
    // 127 can be.
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The length is tested before adding, so overlong input stops at the first extra character.
    if (kAlphabet.find(upper) == std::string_view::npos || code.size() == kLength)
      return std::nullopt;
    code += upper;
  }
  if (code.size() != kLength) return std::nullopt;
  return code;
}

// Codes have a key of their own, apart from guest secrets. The hash is repeatable, which lets the
// store find a code by its hash alone.
std::string Transfers::Hash(const std::string& code) const {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(code.data()),
                     code.size(), code_key_.data(), code_key_.size());
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

Outcome Transfers::NewCode(const std::string& player_id, std::string& shown) {
  // Two accounts holding one code is as likely as guessing one; drawing again settles it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string code;
    for (size_t i = 0; i < kLength; ++i) code += kAlphabet[RandomBelow(kAlphabet.size())];
    StoreStatus status =
        Counted(store_.PutTransferCode(player_id, Hash(code), UnixSeconds() + ttl_));
    if (status == StoreStatus::Duplicate) continue;
    if (status != StoreStatus::Ok) return Outcome::Failed;
    // The dashes are for reading only; the hash above covers the code without them. The last group
    // takes everything after the eighth character.
    shown = code.substr(0, 4) + "-" + code.substr(4, 4) + "-" + code.substr(8);
    return Outcome::Ok;
  }
  return Outcome::Failed;
}

// Expects a code already put through Clean, as a dash or a small letter would change the hash. The
// new secret is made first so that its hash can go to the store in the same call as the code; if
// the code is refused, that secret is simply dropped.
Outcome Transfers::Redeem(const std::string& code, Guest& out) {
  std::string secret, hash;
  NewSecret(secret_key_, secret, hash);
  AccountRow account;
  switch (Counted(store_.RedeemTransferCode(Hash(code), UnixSeconds(), hash, account))) {
    case StoreStatus::Ok:
      out = Guest{account.player_id, secret, account.display_name};
      return Outcome::Ok;
    case StoreStatus::NotFound:
      return Outcome::UnknownCode;
    case StoreStatus::Expired:
      return Outcome::CodeExpired;
    default:
      return Outcome::Failed;
  }
}

bool Stats::Load() {
  std::vector<StatRow> rows;
  if (Counted(store_.AllStats(kGold, rows)) != StoreStatus::Ok) return false;
  int64_t max_seq = 0;
  for (const StatRow& row : rows) max_seq = std::max(max_seq, row.seq);
  // Continues after the highest stored number, so restarts do not reuse one: 1000 seeded players
  // give 1001, an empty table gives 1.
  next_seq_ = max_seq + 1;
  if (!CountedRanks(ranks_.Load(rows))) return false;
  // Ranks kept in Redis may have missed a change made while no server ran: every logged change
  // is applied again (there are only as many as an operator made).
  std::lock_guard lock(follow_mutex_);
  // Zero makes FollowLocked ask for the log from its start. Load holds the mutex itself and so
  // calls the locked form rather than Follow.
  last_change_ = 0;
  return FollowLocked();
}

bool Stats::Follow() {
  std::lock_guard lock(follow_mutex_);
  return FollowLocked();
}

// The caller must hold follow_mutex_, which guards last_change_. Each changed player is removed
// from the ranks and put back from the store's current rows, so applying a change twice ends in
// the same state.
bool Stats::FollowLocked() {
  std::vector<std::string> changed;
  int64_t last = 0;
  if (Counted(store_.BoardChanges(last_change_, changed, last)) != StoreStatus::Ok) return false;
  // A player changed several times is refreshed once: 7, 3, 7 becomes 3, 7. The order of the
  // changes does not matter, since only the present state is read.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const std::string& player_id : changed) {
    // The player as the store has it now, whatever the changes were.
    AccountRow account;
    std::vector<StatRow> rows;
    // The removal comes last, so a failed read leaves the player's rank as it was.
    if (Counted(store_.FindAccount(player_id, account)) != StoreStatus::Ok ||
        Counted(store_.PlayerStats(player_id, rows)) != StoreStatus::Ok ||
        !CountedRanks(ranks_.Remove(player_id)))
      return false;
    // Already removed above, so skipping the rest keeps a banned player off the board.
    if (account.banned) continue;
    for (const StatRow& row : rows)
      if (row.name == kGold && !CountedRanks(ranks_.Set(player_id, account.display_name, row.value,
                                                        row.reached_at, row.seq)))
        return false;
  }
  // Moves on only after every player is refreshed. An earlier return leaves it alone, and the next
  // call goes through the same changes again.
  last_change_ = last;
  return true;
}

Outcome Stats::Post(const std::string& player_id, const std::string& name, int64_t value,
                    int64_t& best) {
  if (name != kGold) return Outcome::UnknownStatistic;
  if (!ValidScoreCode(value)) return Outcome::BadValue;
  // Without a ceiling the check is skipped and any valid score code is taken.
  if (ceiling_) {
    Outcome rise = CheckRise(player_id, value);
    if (rise != Outcome::Ok) return rise;
  }
  StatRow row;
  // A sequence number is spent on each post that gets here, even one that does not beat the best,
  // so gaps are normal.
  if (Counted(store_.PostBest(player_id, name, value, now_micros_(), next_seq_++, row)) !=
      StoreStatus::Ok)
    return Outcome::Failed;
  // The store holds the best already; a rank that could not follow answers a failure, so the
  // client posts again rather than see a wrong place.
  if (!CountedRanks(ranks_.Set(player_id, row.display_name, row.value, row.reached_at, row.seq)))
    return Outcome::Failed;
  // The stored best, which may be higher than the value just posted.
  best = row.value;
  return Outcome::Ok;
}

Outcome Stats::CheckRise(const std::string& player_id, int64_t value) {
  AccountRow account;
  if (Counted(store_.FindAccount(player_id, account)) != StoreStatus::Ok) return Outcome::Failed;
  // The clock is in microseconds and created_at in seconds: 5000000000 and 4400 give an age of 600
  // seconds.
  const double age = double(now_micros_()) / 1e6 - double(account.created_at);
  // Most of the work ends here; the player's scores are read only when the value is over the
  // limit.
  if (ceiling_->Allows(value, age)) return Outcome::Ok;
  // A post no higher than the stored best changes nothing, whatever the ceiling says now.
  std::vector<StatRow> rows;
  if (Counted(store_.PlayerStats(player_id, rows)) != StoreStatus::Ok) return Outcome::Failed;
  // Valid codes can be compared as plain integers because they rise with the amount: 99999 is
  // followed by 110000, which stands for 100000. A player with no Gold row yet falls through to
  // the refusal.
  for (const StatRow& row : rows)
    if (row.name == kGold && value <= row.value) return Outcome::Ok;
  static metrics::Counter& refused = metrics::DefaultRegistry().GetCounter(
      "veinstrike_ceiling_refusals_total",
      "Gold posts refused as more than an account of that age can have");
  refused.Increment();
  return Outcome::ImplausibleScore;
}

Outcome Stats::OfPlayer(const std::string& player_id, std::vector<StatRow>& out) {
  return Counted(store_.PlayerStats(player_id, out)) == StoreStatus::Ok ? Outcome::Ok
                                                                        : Outcome::Failed;
}

Outcome Stats::Board(int64_t start, int64_t count, std::vector<RankEntry>& page, int64_t& total) {
  // The total is read only if the page was, and a failure of either counts once. They are two
  // separate reads, so a score posted in between may show in just one.
  return CountedRanks(ranks_.Page(start, count, page) && ranks_.Total(total)) ? Outcome::Ok
                                                                              : Outcome::Failed;
}

Outcome Stats::Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& page,
                      int64_t& total) {
  return CountedRanks(ranks_.Around(player_id, count, page) && ranks_.Total(total))
             ? Outcome::Ok
             : Outcome::Failed;
}

Outcome Saves::Get(const std::string& player_id, const std::string& name, SaveRow& out) {
  StoreStatus status = Counted(store_.GetSave(player_id, name, out));
  // A missing save has its own outcome, so callers can tell a new player from a broken store.
  if (status == StoreStatus::NotFound) return Outcome::NoSave;
  return status == StoreStatus::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Put(const std::string& player_id, const std::string& name, int64_t expected,
                   const std::string& data, int64_t& version) {
  // The expected version travels with the data in one store call, which leaves no gap here between
  // checking and writing. A Conflict is passed on as its own outcome and is not counted as a
  // failure.
  StoreStatus status =
      Counted(store_.PutSave(player_id, name, expected, data, UnixSeconds(), kSavesKept, version));
  if (status == StoreStatus::Conflict) return Outcome::Conflict;
  return status == StoreStatus::Ok ? Outcome::Ok : Outcome::Failed;
}

Outcome Saves::Versions(const std::string& player_id, const std::string& name,
                        std::vector<SaveVersion>& out) {
  return Counted(store_.SaveVersions(player_id, name, out)) == StoreStatus::Ok ? Outcome::Ok
                                                                               : Outcome::Failed;
}

// Looks at the disk first and returns if space is short, so the trial write is made only when
// there is room. The reason is filled in only on failure.
Outcome Health::Check(std::string& why) {
  struct statvfs disk;
  if (statvfs(data_dir_.c_str(), &disk) != 0) {
    why = "cannot see the disk of " + data_dir_ + ": " + std::strerror(errno);
    return Outcome::Unavailable;
  }
  // f_bavail is what an unprivileged process may use, counted in units of f_frsize. Both are
  // widened before multiplying: 262144 blocks of 4096 bytes are 1 GiB, which the message would
  // show as 1024 MiB. Having exactly the minimum still passes.
  const int64_t free_bytes = int64_t(disk.f_bavail) * int64_t(disk.f_frsize);
  if (free_bytes < min_free_bytes_) {
    why = "the disk of " + data_dir_ + " is nearly full: " + std::to_string(free_bytes >> 20) +
          " MiB left, under the " + std::to_string(min_free_bytes_ >> 20) + " MiB the server keeps";
    return Outcome::Unavailable;
  }
  // A write, not a read: a store that still answers reads may have stopped taking writes.
  if (Counted(store_.WriteMeta("health_checked_at", std::to_string(UnixSeconds()))) !=
      StoreStatus::Ok) {
    why = "the store does not take writes";
    return Outcome::Unavailable;
  }
  return Outcome::Ok;
}

}  // namespace vs_server
