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
  struct Write;

 private:
  class Lease;
  explicit Sqlite_store(std::string path);
  Connection* Borrow();
  void Give_back(Connection* connection);
  // Queues `work` for the writer and returns its status once the batch holding it is on disk.
  Store_status Run_write(const std::function<Store_status(Connection&)>& work);
  void Write_loop();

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
