// The store in PostgreSQL, for several server processes sharing one database. Each worker
// borrows a connection from a small pool; every statement is prepared once per connection and
// takes its values as parameters.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "migrations.h"
#include "store.h"

namespace vs_server {

class PostgresStore : public Store {
 public:
  // Connects to `url` (postgresql://USER@HOST:PORT/DB) and applies the migrations the database
  // has not seen yet; servers starting together take turns, so each migration runs once.
  static std::unique_ptr<PostgresStore> Open(const std::string& url,
                                             const std::vector<std::string>& migrations,
                                             std::string& error);
  ~PostgresStore() override;

  int64_t SchemaVersion();

  bool Ping() override;
  StoreStatus ReadMeta(const std::string& name, std::string& value) override;
  StoreStatus WriteMeta(const std::string& name, const std::string& value) override;
  StoreStatus CountAccounts(int64_t& out) override;
  StoreStatus CreateAccount(const AccountRow& account, int64_t created_at) override;
  StoreStatus FindAccount(const std::string& player_id, AccountRow& out) override;
  StoreStatus PutTransferCode(const std::string& player_id, const std::string& code_hash,
                              int64_t expires_at) override;
  StoreStatus RedeemTransferCode(const std::string& code_hash, int64_t now,
                                 const std::string& secret_hash, AccountRow& out) override;
  StoreStatus PostBest(const std::string& player_id, const std::string& name, int64_t value,
                       int64_t reached_at, int64_t seq, StatRow& out) override;
  StoreStatus PlayerStats(const std::string& player_id, std::vector<StatRow>& out) override;
  StoreStatus AllStats(const std::string& name, std::vector<StatRow>& out) override;
  StoreStatus SetBanned(const std::string& player_id, bool banned, int64_t changed_at) override;
  StoreStatus RemoveStat(const std::string& player_id, const std::string& name,
                         int64_t changed_at) override;
  StoreStatus SetStat(const std::string& player_id, const std::string& name, int64_t value,
                      int64_t reached_at) override;
  StoreStatus BoardChanges(int64_t after, std::vector<std::string>& players,
                           int64_t& last) override;
  StoreStatus SaveNames(const std::string& player_id, std::vector<std::string>& out) override;
  StoreStatus GetSave(const std::string& player_id, const std::string& name, SaveRow& out) override;
  StoreStatus PutSave(const std::string& player_id, const std::string& name, int64_t expected,
                      const std::string& data, int64_t saved_at, int keep,
                      int64_t& version) override;
  StoreStatus SaveVersions(const std::string& player_id, const std::string& name,
                           std::vector<SaveVersion>& out) override;

  struct Connection;

 private:
  class Lease;
  explicit PostgresStore(std::string url);
  // An idle connection, or a new one while there are fewer than the most; `fresh`: a new one
  // if the pool has room. Null when the database cannot be reached.
  Connection* Borrow(bool fresh);
  void GiveBack(Connection* connection, bool broken);
  template <class Work>
  StoreStatus Run(Work&& work, bool repeatable = true);
  template <class... Args>
  StoreStatus Operator(const char* statement, Args&&... args);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
  int connecting_ = 0;
};

}  // namespace vs_server
