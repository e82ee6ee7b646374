// The server's rules between the HTTP routes and the store: guest accounts and sign-in, the Gold
// statistic with its leaderboard, and versioned cloud saves.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"
#include "ranks.h"
#include "score_ceiling.h"
#include "store.h"
#include "tokens.h"

namespace vs_server {

inline constexpr char kGold[] = "Gold";
inline constexpr size_t kMaxSaveBytes = 64 * 1024;
inline constexpr int kSavesKept = 5;

int64_t UnixSeconds();
int64_t UnixMicros();

// The keyed BLAKE2b of a guest secret, as stored in AccountRow::secret_hash.
std::string HashGuestSecret(const Key& secret_key, const unsigned char* secret, size_t size);

enum class Outcome {
  Ok,
  BadCredentials,
  TokenMissing,
  TokenInvalid,
  TokenExpired,
  UnknownStatistic,
  BadValue,
  ImplausibleScore,
  NoSave,
  Conflict,
  UnknownCode,
  CodeExpired,
  Banned,
  Unavailable,
  Failed
};

struct Guest {
  std::string player_id;
  std::string secret;  // 64 hex digits, shown once
  std::string display_name;
};

class Accounts {
 public:
  Accounts(Store& store, const ServerKeys& keys, int64_t token_ttl)
      : store_(store), secret_key_(keys.secret_key), signer_{keys.token_key}, ttl_(token_ttl) {}

  Outcome Register(Guest& out);
  Outcome SignIn(const std::string& player_id, const std::string& secret, std::string& token);
  // Checks a bearer token against its account; on Ok fills the player id.
  Outcome Authenticate(const std::string& token, std::string& player_id);
  Outcome Profile(const std::string& player_id, std::string& display_name);
  int64_t TokenTtl() const { return ttl_; }

 private:
  Store& store_;
  Key secret_key_;
  TokenSigner signer_;
  int64_t ttl_;
};

// Moving an account to another device: a one-time code, shown grouped in fours, that hands over
// the account with a new secret.
class Transfers {
 public:
  // The code's characters: digits and capitals that cannot be read as one another.
  static constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
  static constexpr size_t kLength = 12;

  Transfers(Store& store, const ServerKeys& keys, int64_t code_ttl)
      : store_(store), code_key_(keys.code_key), secret_key_(keys.secret_key), ttl_(code_ttl) {}

  // A new code for the account ("ABCD-EFGH-JKLM"), replacing its earlier one.
  Outcome NewCode(const std::string& player_id, std::string& shown);
  // Uses up a code (as Clean gives it): the account with a new secret, which retires the old
  // secret and every token signed before.
  Outcome Redeem(const std::string& code, Guest& out);
  int64_t CodeTtl() const { return ttl_; }

  // The code in `text` with case, spaces and dashes ignored; nullopt unless that leaves exactly
  // kLength characters of kAlphabet.
  static std::optional<std::string> Clean(std::string_view text);

 private:
  std::string Hash(const std::string& code) const;

  Store& store_;
  Key code_key_;
  Key secret_key_;
  int64_t ttl_;
};

class Stats {
 public:
  // With a ceiling, a Gold post above what an account of that age can have is refused.
  // `now_micros` is the clock for account ages and reach times.
  Stats(Store& store, Ranks& ranks, const ScoreCeiling* ceiling = nullptr,
        std::function<int64_t()> now_micros = UnixMicros)
      : store_(store), ranks_(ranks), ceiling_(ceiling), now_micros_(std::move(now_micros)) {}

  // Hands every stored row to the ranks (which rebuild if they need to), then every board
  // change an operator made, and continues the sequence after the highest stored one.
  bool Load();
  // Brings the ranks up to the board changes an operator made since the last call (a ban, a
  // removed or reset score); the server calls it every second.
  bool Follow();
  Outcome Post(const std::string& player_id, const std::string& name, int64_t value, int64_t& best);
  Outcome OfPlayer(const std::string& player_id, std::vector<StatRow>& out);
  // A page of the Gold board from place `start` (0 first), and the player's own entry with the
  // ones below it (none while the player has no score); both with the board's size.
  Outcome Board(int64_t start, int64_t count, std::vector<RankEntry>& page, int64_t& total);
  Outcome Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& page,
                 int64_t& total);

 private:
  bool FollowLocked();
  // Whether the account may hold `value` at its age (or already holds as much).
  Outcome CheckRise(const std::string& player_id, int64_t value);

  Store& store_;
  Ranks& ranks_;
  const ScoreCeiling* ceiling_;
  std::function<int64_t()> now_micros_;
  std::atomic<int64_t> next_seq_{1};
  std::mutex follow_mutex_;
  int64_t last_change_ = 0;  // the last board change the ranks follow
};

class Saves {
 public:
  explicit Saves(Store& store) : store_(store) {}

  Outcome Get(const std::string& player_id, const std::string& name, SaveRow& out);
  Outcome Put(const std::string& player_id, const std::string& name, int64_t expected,
              const std::string& data, int64_t& version);
  Outcome Versions(const std::string& player_id, const std::string& name,
                   std::vector<SaveVersion>& out);

 private:
  Store& store_;
};

// Whether the server can do its work, as its health answer reports: the store takes a write,
// and the disk holding the data directory has room left.
class Health {
 public:
  Health(Store& store, std::string data_dir, int64_t min_free_bytes)
      : store_(store), data_dir_(std::move(data_dir)), min_free_bytes_(min_free_bytes) {}

  // Ok, or Unavailable with the reason in `why`.
  Outcome Check(std::string& why);

 private:
  Store& store_;
  std::string data_dir_;
  int64_t min_free_bytes_;
};

bool ValidSaveName(const std::string& name);
bool ValidPlayerId(const std::string& id);

}  // namespace vs_server
