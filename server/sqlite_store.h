// The store in one SQLite file (WAL). Reads borrow a connection from a small pool; writes go to
// one writer thread that commits whatever has queued up in one transaction (group commit), so
// many writers share one fsync and none of them waits on SQLite's lock. Every statement is
// prepared once per connection and takes its values as bound parameters.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "migrations.h"
#include "store.h"

struct sqlite3;

namespace vs_server {

class SqliteStore : public Store {
 public:
  // Opens (creating if needed) the file, checks it is whole (SQLite's quick check) and applies
  // the migrations it has not seen yet.
  static std::unique_ptr<SqliteStore> Open(const std::string& path,
                                           const std::vector<std::string>& migrations,
                                           std::string& error);
  ~SqliteStore() override;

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
  struct Write;

 private:
  class Lease;
  explicit SqliteStore(std::string path);
  Connection* Borrow();
  void GiveBack(Connection* connection);
  // Queues `work` for the writer and returns its status once the batch holding it is on disk.
  StoreStatus RunWrite(const std::function<StoreStatus(Connection&)>& work);
  void WriteLoop();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;

  std::unique_ptr<Connection> writer_connection_;
  std::mutex write_mutex_;
  std::condition_variable write_queued_;
  std::condition_variable write_done_;
  std::deque<Write*> writes_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace vs_server
