// What only the PostgreSQL store has to get right: a database server that is away, or that
// cut the store's connections.
#include "postgres_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../support/postgres_process.h"

namespace vs_server {
namespace {

class Postgres : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << server.error();
    std::string error;
    database = server.NewDatabase("cut", error);
    ASSERT_FALSE(database.empty()) << error;
  }
  test_support::PostgresProcess& server = test_support::SharedPostgres();
  std::string database;  // whose connections are cut
};

TEST_F(Postgres, UnreachableDatabaseIsAClearError) {
  std::string error;
  // Port 1 on loopback: nothing listens there.
  EXPECT_FALSE(
      PostgresStore::Open("postgresql://postgres@127.0.0.1:1/x", StandardMigrations(), error));
  EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
  EXPECT_FALSE(PostgresStore::Open(server.url("no_such_database"), StandardMigrations(), error));
  EXPECT_NE(error.find("no_such_database"), std::string::npos) << error;
}

// Four writers at once, each held up by a table lock so that each has a connection of its own;
// how many of them stored their save.
int WritersAtOnce(PostgresStore& store, pqxx::connection& admin, const std::string& prefix) {
  pqxx::work lock(admin);
  lock.exec0("LOCK TABLE saves IN EXCLUSIVE MODE");
  std::atomic<int> stored{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i)
    writers.emplace_back([&, i] {
      int64_t version = 0;
      if (store.PutSave("123", prefix + std::to_string(i), 0, "data", 1, 5, version) ==
          StoreStatus::Ok)
        ++stored;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  lock.commit();
  for (auto& w : writers) w.join();
  return stored;
}

TEST_F(Postgres, CutConnectionsAreReplaced) {
  std::string error;
  auto store = PostgresStore::Open(server.url(database), StandardMigrations(), error);
  ASSERT_TRUE(store) << error;
  ASSERT_EQ(store->CreateAccount({"123", "hash", "User_123"}, 1), StoreStatus::Ok);
  pqxx::connection admin(server.url(database));
  ASSERT_EQ(WritersAtOnce(*store, admin, "before"), 4);
  for (int cut = 0; cut < 2; ++cut) {
    {
      pqxx::nontransaction t(admin);
      pqxx::result ended = t.exec_params(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 "
          "AND pid <> pg_backend_pid()",
          database);
      ASSERT_GE(ended.size(), 4u);
    }
    // Every pooled connection is dead. A read notices and runs again on a new connection, and
    // the other dead ones go with the one it found; so the writes after it, which are not
    // repeated, all find live connections.
    AccountRow row;
    EXPECT_EQ(store->FindAccount("123", row), StoreStatus::Ok) << "after cut " << cut;
    EXPECT_EQ(WritersAtOnce(*store, admin, "cut" + std::to_string(cut) + "_"), 4);
    int64_t version = 0;
    EXPECT_EQ(store->PutSave("123", "mysave", cut, "data", 1, 5, version), StoreStatus::Ok);
    EXPECT_EQ(version, cut + 1);
  }
}

}  // namespace
}  // namespace vs_server
