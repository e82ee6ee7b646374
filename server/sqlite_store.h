// The store in one SQLite file (WAL). Each worker borrows a connection from a small pool; every
// statement is prepared once per connection and takes its values as bound parameters.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "migrations.h"
#include "store.h"

struct sqlite3;

namespace vs_server {

class Sqlite_store : public Store {
 public:
  // Opens (creating if needed) the file and applies the migrations it has not seen yet.
  static std::unique_ptr<Sqlite_store> Open(const std::string& path,
                                            const std::vector<std::string>& migrations,
                                            std::string& error);
  ~Sqlite_store() override;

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
  explicit Sqlite_store(std::string path);
  Connection* Borrow();
  void Give_back(Connection* connection);

  std::string path_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
};

}  // namespace vs_server
