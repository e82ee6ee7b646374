// The server's rules between the HTTP routes and the store: guest accounts and sign-in, the Gold
// statistic with its leaderboard, and versioned cloud saves.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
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
  // Checks a bearer token; on Ok fills the player id.
  Outcome Authenticate(const std::string& token, std::string& player_id) const;
  Outcome Profile(const std::string& player_id, std::string& display_name);
  int64_t TokenTtl() const { return ttl_; }

 private:
  Store& store_;
  Key secret_key_;
  TokenSigner signer_;
  int64_t ttl_;
};

class Stats {
 public:
  // With a ceiling, a Gold post that rises faster than it allows is refused.
  Stats(Store& store, Ranks& ranks, const ScoreCeiling* ceiling = nullptr)
      : store_(store), ranks_(ranks), ceiling_(ceiling) {}

  // Hands every stored row to the ranks (which rebuild if they need to) and continues the
  // sequence after the highest stored one.
  bool Load();
  Outcome Post(const std::string& player_id, const std::string& name, int64_t value, int64_t& best);
  Outcome OfPlayer(const std::string& player_id, std::vector<StatRow>& out);
  // A page of the Gold board from place `start` (0 first), and the player's own entry with the
  // ones below it (none while the player has no score); both with the board's size.
  Outcome Board(int64_t start, int64_t count, std::vector<RankEntry>& page, int64_t& total);
  Outcome Around(const std::string& player_id, int64_t count, std::vector<RankEntry>& page,
                 int64_t& total);

 private:
  // Whether `value` is a plausible rise over the player's stored best (or, before the first
  // post, over nothing since the account was made); false on a failed read too.
  Outcome CheckRise(const std::string& player_id, int64_t value);

  Store& store_;
  Ranks& ranks_;
  const ScoreCeiling* ceiling_;
  std::atomic<int64_t> next_seq_{1};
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

// Whether the server can do its work: what its health answer reports.
class Health {
 public:
  explicit Health(Store& store) : store_(store) {}

  Outcome Check();

 private:
  Store& store_;
};

bool ValidSaveName(const std::string& name);
bool ValidPlayerId(const std::string& id);

}  // namespace vs_server
