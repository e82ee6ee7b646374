// What the services need from storage, and nothing more: SQLite (sqlite_store.h) or PostgreSQL
// (postgres_store.h) behind it, with one schema (migrations.h) and plain standard SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vs_server {

enum class Store_status { Ok, Duplicate, Conflict, Not_found, Failed };

struct Account_row {
  std::string Player_id;
  std::string Secret_hash;  // raw bytes
  std::string Display_name;
  int64_t Created_at = 0;  // unix seconds
};

struct Stat_row {
  std::string Player_id;
  std::string Display_name;
  std::string Name;
  int64_t Value = 0;
  int64_t Reached_at = 0;  // microseconds since the epoch
  int64_t Seq = 0;
};

struct Save_version {
  int64_t Version = 0;
  int64_t Size = 0;
  int64_t Saved_at = 0;  // unix seconds
};

struct Save_row {
  int64_t Version = 0;
  std::string Data;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual bool Ping() = 0;

  virtual Store_status Create_account(const Account_row& account, int64_t created_at) = 0;
  virtual Store_status Find_account(const std::string& player_id, Account_row& out) = 0;

  // Keeps the higher of the stored and the posted value; the reach time moves only when the
  // value rises. `out` receives the row as stored afterwards.
  virtual Store_status Post_best(const std::string& player_id, const std::string& name,
                                 int64_t value, int64_t reached_at, int64_t seq, Stat_row& out) = 0;
  virtual Store_status Player_stats(const std::string& player_id, std::vector<Stat_row>& out) = 0;
  // Every row of one statistic with the owner's display name, for the rank index at start.
  virtual Store_status All_stats(const std::string& name, std::vector<Stat_row>& out) = 0;

  virtual Store_status Get_save(const std::string& player_id, const std::string& name,
                                Save_row& out) = 0;
  // Writes version expected + 1 when `expected` is the current version (0: none yet) and keeps
  // the newest `keep` versions. On Conflict `version` receives the current version.
  virtual Store_status Put_save(const std::string& player_id, const std::string& name,
                                int64_t expected, const std::string& data, int64_t saved_at,
                                int keep, int64_t& version) = 0;
  // Newest first; empty when there is no save.
  virtual Store_status Save_versions(const std::string& player_id, const std::string& name,
                                     std::vector<Save_version>& out) = 0;
};

}  // namespace vs_server
