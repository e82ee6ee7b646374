// What the services need from storage, and nothing more: SQLite (sqlite_store.h) or PostgreSQL
// (postgres_store.h) behind it, with one schema (migrations.h) and plain standard SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vs_server {

enum class StoreStatus { Ok, Duplicate, Conflict, NotFound, Expired, Failed };

struct AccountRow {
  std::string player_id;
  std::string secret_hash;  // raw bytes
  std::string display_name;
  int64_t created_at = 0;  // unix seconds
  // Counts the account's secret changes; a token signed for an earlier one is no longer good.
  int64_t token_generation = 0;
  bool banned = false;  // can neither sign in nor post, and is off the board
};

struct StatRow {
  std::string player_id;
  std::string display_name;
  std::string name;
  int64_t value = 0;
  int64_t reached_at = 0;  // microseconds since the epoch
  int64_t seq = 0;
};

struct SaveVersion {
  int64_t version = 0;
  int64_t size = 0;
  int64_t saved_at = 0;  // unix seconds
};

struct SaveRow {
  int64_t version = 0;
  std::string data;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual bool Ping() = 0;

  // The server's own records by name (raw bytes); NotFound when there is none of that name.
  virtual StoreStatus ReadMeta(const std::string& name, std::string& value) = 0;
  virtual StoreStatus WriteMeta(const std::string& name, const std::string& value) = 0;
  virtual StoreStatus CountAccounts(int64_t& out) = 0;

  virtual StoreStatus CreateAccount(const AccountRow& account, int64_t created_at) = 0;
  virtual StoreStatus FindAccount(const std::string& player_id, AccountRow& out) = 0;

  // Gives the account the transfer code with this keyed hash, replacing its earlier one;
  // Duplicate when another account's code has the same hash.
  virtual StoreStatus PutTransferCode(const std::string& player_id, const std::string& code_hash,
                                      int64_t expires_at) = 0;
  // Uses the code up: its account takes `secret_hash` and the next token generation, and `out`
  // receives the account as it is then. NotFound when no code has the hash; Expired, changing
  // nothing, when the code ran out at or before `now`.
  virtual StoreStatus RedeemTransferCode(const std::string& code_hash, int64_t now,
                                         const std::string& secret_hash, AccountRow& out) = 0;

  // Keeps the higher of the stored and the posted value; the reach time moves only when the
  // value rises. `out` receives the row as stored afterwards.
  virtual StoreStatus PostBest(const std::string& player_id, const std::string& name, int64_t value,
                               int64_t reached_at, int64_t seq, StatRow& out) = 0;
  virtual StoreStatus PlayerStats(const std::string& player_id, std::vector<StatRow>& out) = 0;
  // Every row of one statistic with the owner's display name, for the rank index at start;
  // banned accounts' rows are left out.
  virtual StoreStatus AllStats(const std::string& name, std::vector<StatRow>& out) = 0;

  // An operator's changes (veinstrike-admin). Each one logs a board change for the player in the
  // same transaction, so that every server's ranks follow it. NotFound when there is no such
  // account (or, for RemoveStat, no such row).
  virtual StoreStatus SetBanned(const std::string& player_id, bool banned, int64_t changed_at) = 0;
  virtual StoreStatus RemoveStat(const std::string& player_id, const std::string& name,
                                 int64_t changed_at) = 0;
  // Sets the value even below the stored one, reached at `reached_at`, after every other seq.
  virtual StoreStatus SetStat(const std::string& player_id, const std::string& name, int64_t value,
                              int64_t reached_at) = 0;
  // The players of the board changes logged after `after`, in order, and the last change's
  // number in `last` (`after` when there are none).
  virtual StoreStatus BoardChanges(int64_t after, std::vector<std::string>& players,
                                   int64_t& last) = 0;
  virtual StoreStatus SaveNames(const std::string& player_id, std::vector<std::string>& out) = 0;

  virtual StoreStatus GetSave(const std::string& player_id, const std::string& name,
                              SaveRow& out) = 0;
  // Writes version expected + 1 when `expected` is the current version (0: none yet) and keeps
  // the newest `keep` versions. On Conflict `version` receives the current version.
  virtual StoreStatus PutSave(const std::string& player_id, const std::string& name,
                              int64_t expected, const std::string& data, int64_t saved_at, int keep,
                              int64_t& version) = 0;
  // Newest first; empty when there is no save.
  virtual StoreStatus SaveVersions(const std::string& player_id, const std::string& name,
                                   std::vector<SaveVersion>& out) = 0;
};

}  // namespace vs_server
