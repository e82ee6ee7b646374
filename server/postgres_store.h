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

class Postgres_store : public Store {
 public:
  // Connects to `url` (postgresql://USER@HOST:PORT/DB) and applies the migrations the database
  // has not seen yet; servers starting together take turns, so each migration runs once.
  static std::unique_ptr<Postgres_store> Open(const std::string& url,
                                              const std::vector<std::string>& migrations,
                                              std::string& error);
  ~Postgres_store() override;

  int64_t Schema_version();

  bool Ping() override;
  Store_status Create_account(const Account_row& account, int64_t created_at) override;
  Store_status Find_account(const std::string& player_id, Account_row& out) override;
  Store_status Post_best(const std::string& player_id, const std::string& name, int64_t value,
                         int64_t reached_at, int64_t seq, Stat_row& out) override;
  Store_status Player_stats(const std::string& player_id, std::vector<Stat_row>& out) override;
  Store_status All_stats(const std::string& name, std::vector<Stat_row>& out) override;
  Store_status Get_save(const std::string& player_id, const std::string& name,
                        Save_row& out) override;
  Store_status Put_save(const std::string& player_id, const std::string& name, int64_t expected,
                        const std::string& data, int64_t saved_at, int keep,
                        int64_t& version) override;
  Store_status Save_versions(const std::string& player_id, const std::string& name,
                             std::vector<Save_version>& out) override;

  struct Connection;

 private:
  class Lease;
  explicit Postgres_store(std::string url);
  // An idle connection, or a new one while there are fewer than the most; `fresh`: a new one
  // if the pool has room. Null when the database cannot be reached.
  Connection* Borrow(bool fresh);
  void Give_back(Connection* connection, bool broken);
  template <class Work>
  Store_status Run(Work&& work, bool repeatable = true);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
  int connecting_ = 0;
};

}  // namespace vs_server
