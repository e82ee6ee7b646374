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

int64_t Unix_seconds();
int64_t Unix_micros();

// The keyed BLAKE2b of a guest secret, as stored in Account_row::Secret_hash.
std::string Hash_guest_secret(const Key& secret_key, const unsigned char* secret, size_t size);

enum class Outcome {
  Ok,
  Bad_credentials,
  Token_missing,
  Token_invalid,
  Token_expired,
  Unknown_statistic,
  Bad_value,
  Implausible_score,
  No_save,
  Conflict,
  Failed
};

struct Guest {
  std::string Player_id;
  std::string Secret;  // 64 hex digits, shown once
  std::string Display_name;
};

class Accounts {
 public:
  Accounts(Store& store, const Server_keys& keys, int64_t token_ttl)
      : store_(store), secret_key_(keys.Secret_key), signer_{keys.Token_key}, ttl_(token_ttl) {}

  Outcome Register(Guest& out);
  Outcome Sign_in(const std::string& player_id, const std::string& secret, std::string& token);
  // Checks a bearer token; on Ok fills the player id.
  Outcome Authenticate(const std::string& token, std::string& player_id) const;
  Outcome Profile(const std::string& player_id, std::string& display_name);
  int64_t Token_ttl() const { return ttl_; }

 private:
  Store& store_;
  Key secret_key_;
  Token_signer signer_;
  int64_t ttl_;
};

class Stats {
 public:
  // With a ceiling, a Gold post that rises faster than it allows is refused.
  Stats(Store& store, Ranks& ranks, const Score_ceiling* ceiling = nullptr)
      : store_(store), ranks_(ranks), ceiling_(ceiling) {}

  // Hands every stored row to the ranks (which rebuild if they need to) and continues the
  // sequence after the highest stored one.
  bool Load();
  Outcome Post(const std::string& player_id, const std::string& name, int64_t value, int64_t& best);
  Outcome Of_player(const std::string& player_id, std::vector<Stat_row>& out);

 private:
  // Whether `value` is a plausible rise over the player's stored best (or, before the first
  // post, over nothing since the account was made); false on a failed read too.
  Outcome Check_rise(const std::string& player_id, int64_t value);

  Store& store_;
  Ranks& ranks_;
  const Score_ceiling* ceiling_;
  std::atomic<int64_t> next_seq_{1};
};

class Saves {
 public:
  explicit Saves(Store& store) : store_(store) {}

  Outcome Get(const std::string& player_id, const std::string& name, Save_row& out);
  Outcome Put(const std::string& player_id, const std::string& name, int64_t expected,
              const std::string& data, int64_t& version);
  Outcome Versions(const std::string& player_id, const std::string& name,
                   std::vector<Save_version>& out);

 private:
  Store& store_;
};

bool Valid_save_name(const std::string& name);
bool Valid_player_id(const std::string& id);

}  // namespace vs_server
