/*
 * Keeps the server's accounts, transfer codes, statistics, board changes and saves in one SQLite
 * file. Open checks the file, brings its schema up to date and starts a writer thread. Reads
 * borrow a connection from a pool through Lease and run on the caller's thread. Changes go through
 * RunWrite, which queues a function and blocks until WriteLoop has run it on the writer's own
 * connection and committed it with the rest of its batch. A StoreStatus other than Ok from such a
 * function undoes that function's changes alone, so returning early is how a write is refused.
 */
#include "sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>

namespace vs_server {

namespace {

// The limit on pooled connections. The writer's connection is not in the pool, so a store can hold
// one handle more than this.
constexpr int kMaxConnections = 64;
// A batch is bounded so one burst cannot hold its first writer for long.
constexpr size_t kMaxBatch = 512;

}  // namespace

// One SQLite handle with the statements prepared on it. It has no lock of its own and is opened
// without SQLite's, so one thread at a time may use it: the holder of its Lease, or the writer
// thread.
struct SqliteStore::Connection {
  sqlite3* db = nullptr;
  // Keyed by the address of the SQL text, not its content, so the text must outlive the connection
  // and never change. A string built at run time must not be passed to Prepare: its address could
  // later hold different SQL and find the wrong statement.
  std::unordered_map<const char*, sqlite3_stmt*> statements;

  ~Connection() {
    // Statements go before the handle, because sqlite3_close refuses to close a connection that
    // still has some.
    for (auto& item : statements) sqlite3_finalize(item.second);
    sqlite3_close(db);
  }
  bool Exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The statement for `sql` (a constant), reset and with its bindings cleared.
  sqlite3_stmt* Prepare(const char* sql) {
    auto found = statements.find(sql);
    if (found != statements.end()) {
      // The reset has to come first: SQLite rejects new bindings on a statement that is still in
      // the middle of a run. It also means that preparing the same SQL again ends any earlier use
      // of it on this connection.
      sqlite3_reset(found->second);
      sqlite3_clear_bindings(found->second);
      return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
      return nullptr;
    // A statement is stored only after it compiled, so a failed prepare is tried afresh on the
    // next call.
    statements[sql] = statement;
    return statement;
  }
};

namespace {

using Connection = SqliteStore::Connection;

// Parameters count from 1, while the result columns read below count from 0. SQLITE_TRANSIENT
// makes SQLite take its own copy, so the string may go away before the statement is stepped.
void Bind(sqlite3_stmt* s, int i, const std::string& text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void BindBlob(sqlite3_stmt* s, int i, const std::string& bytes) {
  // A zero-length blob must still be a blob, not NULL.
  if (bytes.empty())
    sqlite3_bind_zeroblob(s, i, 0);
  else
    sqlite3_bind_blob(s, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}
void Bind(sqlite3_stmt* s, int i, int64_t value) { sqlite3_bind_int64(s, i, value); }

std::string ColumnBytes(sqlite3_stmt* s, int i) {
  // The blob is asked for before its size, since fetching it may convert the value and change the
  // length. SQLite gives a null pointer for an empty blob as well as for NULL, so both come back
  // as an empty string.
  const void* data = sqlite3_column_blob(s, i);
  int size = sqlite3_column_bytes(s, i);
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Rolls back unless committed, so every early return leaves no transaction open.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so what is read inside the transaction cannot be
  // changed by another writer before the commit.
  explicit Transaction(Connection& c) : c_(c) { open_ = c_.Exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (open_) c_.Exec("ROLLBACK");
  }
  bool Open() const { return open_; }
  bool Commit() {
    // A failed commit leaves open_ set, so the destructor still rolls the transaction back.
    if (!c_.Exec("COMMIT")) return false;
    open_ = false;
    return true;
  }

 private:
  Connection& c_;
  bool open_ = false;
};

// Opens and configures one connection; on failure it returns null with the reason in `error`. Both
// the pool and the writer get their connections here, so they share the same settings.
std::unique_ptr<Connection> Connect(const std::string& path, std::string& error) {
  auto connection = std::make_unique<Connection>();
  int rc =
      sqlite3_open_v2(path.c_str(), &connection->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it carries the better
    // message. The Connection closes it on return.
    error = "cannot open " + path + ": " +
            (connection->db ? sqlite3_errmsg(connection->db) : sqlite3_errstr(rc));
    return nullptr;
  }
  // From here on a statement that meets another connection's lock waits up to 5 seconds before it
  // fails as busy.
  sqlite3_busy_timeout(connection->db, 5000);
  // Switching a new file to WAL fails at once, without the busy handler, while another server
  // opens it too: wait for that one here instead.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!connection->Exec("PRAGMA journal_mode=WAL") &&
         sqlite3_errcode(connection->db) == SQLITE_BUSY && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // FULL: a commit is on disk before it is acknowledged, even if the machine loses power.
  if (!connection->Exec("PRAGMA journal_mode=WAL") ||
      !connection->Exec("PRAGMA synchronous=FULL") || !connection->Exec("PRAGMA foreign_keys=ON")) {
    error = "cannot configure " + path + ": " + sqlite3_errmsg(connection->db);
    return nullptr;
  }
  return connection;
}

// SQLite's quick integrity check: a damaged file would start, then fail reads one by one.
bool QuickCheck(Connection& c, const std::string& path, std::string& error) {
  std::string first;
  // SQLite calls this once per result row. A sound file gives the single row "ok" and a damaged
  // one gives a row per problem, of which the first is kept for the message; returning 0 lets the
  // check go on.
  auto keep_first = [](void* out, int, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    if (text.empty() && values[0] != nullptr) text = values[0];
    return 0;
  };
  if (sqlite3_exec(c.db, "PRAGMA quick_check", keep_first, &first, nullptr) != SQLITE_OK) {
    error = path + " is damaged: " + sqlite3_errmsg(c.db);
    return false;
  }
  if (first == "ok") return true;
  error = path + " failed its integrity check: " + first;
  return false;
}

// Migration n is the string at index n - 1, so the list may only grow at its end. Those not yet
// applied run in one transaction along with their schema_version rows: if one fails, none of them
// stays. A migration must not begin or commit a transaction itself.
bool Migrate(Connection& c, const std::vector<std::string>& migrations, std::string& error) {
  if (!c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT PRIMARY KEY, "
              "applied_at BIGINT NOT NULL)")) {
    error = std::string("cannot create schema_version: ") + sqlite3_errmsg(c.db);
    return false;
  }
  Transaction transaction(c);
  if (!transaction.Open()) {
    error = std::string("cannot start a migration: ") + sqlite3_errmsg(c.db);
    return false;
  }
  // The version is read after the write lock is taken. If two servers start on the same file, the
  // second waits, then sees the first one's rows and does not run the same migrations again.
  sqlite3_stmt* s = c.Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (s == nullptr || sqlite3_step(s) != SQLITE_ROW) {
    error = std::string("cannot read schema_version: ") + sqlite3_errmsg(c.db);
    return false;
  }
  int64_t current = sqlite3_column_int64(s, 0);
  // Ends the read before the migrations run, as SQLite refuses some schema changes while a
  // statement is active.
  sqlite3_reset(s);
  // An older server stops here instead of working on tables whose layout it does not know.
  if (current > static_cast<int64_t>(migrations.size())) {
    error = "the database has schema version " + std::to_string(current) +
            ", newer than this server knows (" + std::to_string(migrations.size()) + ")";
    return false;
  }
  // With version 2 stored and four migrations given, this runs the strings at index 2 and 3 and
  // records them as versions 3 and 4. When the two numbers are equal the loop does nothing.
  for (int64_t n = current + 1; n <= static_cast<int64_t>(migrations.size()); ++n) {
    if (!c.Exec(migrations[static_cast<size_t>(n - 1)].c_str())) {
      error = "migration " + std::to_string(n) + " failed: " + sqlite3_errmsg(c.db);
      return false;
    }
    sqlite3_stmt* insert = c.Prepare(
        "INSERT INTO schema_version (version, applied_at) VALUES (?, strftime('%s','now'))");
    if (insert == nullptr) {
      error = std::string("cannot record a migration: ") + sqlite3_errmsg(c.db);
      return false;
    }
    Bind(insert, 1, n);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      error = std::string("cannot record a migration: ") + sqlite3_errmsg(c.db);
      return false;
    }
  }
  if (!transaction.Commit()) {
    error = std::string("cannot commit the migrations: ") + sqlite3_errmsg(c.db);
    return false;
  }
  return true;
}

// Takes a connection instead of a Lease so that it serves both a plain read and a step inside a
// write, where it sees the changes made earlier in that write. A banned account is found like any
// other and is marked in `banned`. `out` is touched only when there is a row.
StoreStatus ReadAccount(Connection& c, const std::string& player_id, AccountRow& out) {
  sqlite3_stmt* s = c.Prepare(
      "SELECT secret_hash, display_name, created_at, token_generation, banned FROM accounts "
      "WHERE player_id = ?");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return StoreStatus::NotFound;
  if (rc != SQLITE_ROW) return StoreStatus::Failed;
  out.player_id = player_id;
  out.secret_hash = ColumnBytes(s, 0);
  out.display_name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  out.created_at = sqlite3_column_int64(s, 2);
  out.token_generation = sqlite3_column_int64(s, 3);
  out.banned = sqlite3_column_int64(s, 4) != 0;
  sqlite3_reset(s);
  return StoreStatus::Ok;
}

// Logs a board change for the player, numbered after the last one.
StoreStatus LogBoardChange(Connection& c, const std::string& player_id, int64_t changed_at) {
  // MAX without GROUP BY gives one row even for an empty table, so the first change gets number 1.
  // Reading the maximum and inserting happen in one statement under the write lock, so two changes
  // cannot take the same number.
  sqlite3_stmt* s = c.Prepare(
      "INSERT INTO board_changes (seq, player_id, changed_at) "
      "SELECT COALESCE(MAX(seq), 0) + 1, ?, ? FROM board_changes");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  Bind(s, 2, changed_at);
  return sqlite3_step(s) == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

// Runs a statement bound to `player_id` (and more by `bind`); NotFound when it changed no row.
template <class BindRest>
StoreStatus Change(Connection& c, const char* sql, const std::string& player_id, BindRest bind) {
  sqlite3_stmt* s = c.Prepare(sql);
  if (s == nullptr) return StoreStatus::Failed;
  // The player id is always parameter 1, so SQL passed here must put it there, and `bind` fills
  // the parameters from 2 on.
  Bind(s, 1, player_id);
  bind(s);
  if (sqlite3_step(s) != SQLITE_DONE) return StoreStatus::Failed;
  // SQLite counts the rows that matched, even if the new values equal the old. Banning a player
  // who is already banned is therefore Ok, not NotFound.
  return sqlite3_changes(c.db) > 0 ? StoreStatus::Ok : StoreStatus::NotFound;
}

}  // namespace

// Holds a pooled connection for one scope. Test it before use, because Borrow can return null.
// Giving the connection back resets its statements, which is why the read methods can return with
// a statement still on a row.
class SqliteStore::Lease {
 public:
  explicit Lease(SqliteStore& store) : store_(store), c_(store.Borrow()) {}
  ~Lease() {
    if (c_) store_.GiveBack(c_);
  }
  Connection* operator->() const { return c_; }
  Connection& operator*() const { return *c_; }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  SqliteStore& store_;
  Connection* c_;
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path,
                                               const std::vector<std::string>& migrations,
                                               std::string& error) {
  // This first connection checks and migrates the file, then becomes the first one in the pool.
  // The writer's connection is opened after that, so it starts with the finished schema.
  auto connection = Connect(path, error);
  if (!connection || !QuickCheck(*connection, path, error) ||
      !Migrate(*connection, migrations, error))
    return nullptr;
  std::unique_ptr<SqliteStore> store(new SqliteStore(path));
  store->writer_connection_ = Connect(path, error);
  if (!store->writer_connection_) return nullptr;
  // The raw pointer is taken before the move, which leaves `connection` empty. all_ owns the
  // connections, and idle_ only points at those not on loan.
  store->idle_.push_back(connection.get());
  store->all_.push_back(std::move(connection));
  // Started last, when the connection that WriteLoop uses is in place. If Open fails earlier there
  // is no thread, which the destructor checks with joinable().
  store->writer_ = std::thread([s = store.get()] { s->WriteLoop(); });
  return store;
}

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}

// No other thread may still be using the store: a connection on loan is destroyed here with the
// rest.
SqliteStore::~SqliteStore() {
  if (writer_.joinable()) {
    {
      std::lock_guard lock(write_mutex_);
      // Set under the mutex so the writer cannot miss it between testing its condition and going
      // to sleep.
      stopping_ = true;
    }
    write_queued_.notify_one();
    writer_.join();  // the writer drains the queue first
  }
  writer_connection_.reset();
  // Fold the WAL back into the main file so a stopped server leaves one self-contained file.
  if (!all_.empty()) all_.front()->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  // Statements are finalized and the map emptied, so ~Connection finds nothing left to finalize a
  // second time.
  for (auto& c : all_) {
    for (auto& item : c->statements) sqlite3_finalize(item.second);
    c->statements.clear();
  }
  all_.clear();
}

// Prefers an idle connection, then opens a new one below the limit, and otherwise waits without a
// time limit for one to come back. Take one Lease at a time: with the pool fully on loan, a thread
// that asks for a second could wait for its own.
SqliteStore::Connection* SqliteStore::Borrow() {
  std::unique_lock lock(mutex_);
  if (idle_.empty() && all_.size() < kMaxConnections) {
    std::string error;
    auto connection = Connect(path_, error);
    if (connection) {
      // A new connection goes straight to the caller and enters idle_ for the first time when it
      // is given back. If opening it failed, the code below falls back to waiting for an existing
      // one.
      all_.push_back(std::move(connection));
      return all_.back().get();
    }
  }
  if (idle_.empty() && all_.empty()) return nullptr;
  returned_.wait(lock, [&] { return !idle_.empty(); });
  Connection* c = idle_.back();
  idle_.pop_back();
  return c;
}

void SqliteStore::GiveBack(Connection* connection) {
  // A statement left on a row would pin this connection to an old snapshot of the file.
  for (auto& item : connection->statements) sqlite3_reset(item.second);
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
  }
  returned_.notify_one();
}

// Lives on its writer's stack; the writer thread touches it only under write_mutex_ once the
// batch is done, so it is never read after its owner has returned.
struct SqliteStore::Write {
  const std::function<StoreStatus(Connection&)>* work = nullptr;
  // Starts as Failed, so a write that was never run because its batch broke off reports failure
  // without further work.
  StoreStatus status = StoreStatus::Failed;
  bool done = false;
};

// Runs `work` on the writer thread and returns once its batch is committed or undone. Since the
// caller is blocked meanwhile, `work` may refer to the caller's locals. It must not call RunWrite
// itself: the writer thread would then wait for a result that only it can produce.
StoreStatus SqliteStore::RunWrite(const std::function<StoreStatus(Connection&)>& work) {
  Write write;
  write.work = &work;
  std::unique_lock lock(write_mutex_);
  writes_.push_back(&write);
  write_queued_.notify_one();
  write_done_.wait(lock, [&] { return write.done; });
  return write.status;
}

// Sharing one commit among many writes is the point of the batch, because each commit waits for
// the disk.
void SqliteStore::WriteLoop() {
  Connection& c = *writer_connection_;
  std::vector<Write*> batch;
  for (;;) {
    {
      std::unique_lock lock(write_mutex_);
      write_queued_.wait(lock, [&] { return stopping_ || !writes_.empty(); });
      // An empty queue here means stopping_ woke the thread. While writes remain, the loop goes on
      // even when stopping, so nobody is left waiting in RunWrite.
      if (writes_.empty()) return;  // stopping, and nothing is left to write
      // With 600 writes queued, one round takes the first 512 and the next takes the other 88, in
      // the order they came.
      while (!writes_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(writes_.front());
        writes_.pop_front();
      }
    }
    // Each write runs in its own savepoint, so one that fails or is refused leaves the others
    // of its batch intact; none is acknowledged before the one commit returns.
    bool open = c.Exec("BEGIN IMMEDIATE");
    for (Write* w : batch) {
      if (!open) break;
      if (!c.Exec("SAVEPOINT one_write")) {
        open = false;
        break;
      }
      // Runs without write_mutex_ held, so other threads can go on queueing. Writes of a batch
      // follow each other on one connection, so each sees what the earlier ones changed.
      w->status = (*w->work)(c);
      // A write may return with a SELECT still on its row, as PostBest does. The reset ends that
      // read so it does not outlast the transaction.
      for (auto& item : c.statements) sqlite3_reset(item.second);
      // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the RELEASE below is
      // needed after a refused write too. If either fails, the state of the batch is unknown and
      // the whole of it is given up.
      if (w->status != StoreStatus::Ok && !c.Exec("ROLLBACK TO one_write")) open = false;
      if (open && !c.Exec("RELEASE one_write")) open = false;
    }
    if (!open || !c.Exec("COMMIT")) {
      // Harmless if BEGIN itself failed: there is nothing to roll back and the result is ignored.
      // Writes that had succeeded turn to Failed, while answers such as NotFound or Conflict stand
      // because those writes kept no changes.
      c.Exec("ROLLBACK");
      for (Write* w : batch)
        if (w->status == StoreStatus::Ok) w->status = StoreStatus::Failed;
    }
    {
      std::lock_guard lock(write_mutex_);
      // Once the lock is released after this, the waiting threads may return and their Write
      // objects vanish. The pointers in `batch` must not be followed any more, only cleared.
      for (Write* w : batch) w->done = true;
    }
    // Every caller waits on the same condition, so all are woken and each checks its own `done`.
    write_done_.notify_all();
    batch.clear();
  }
}

// Gives 0 when no migration has been recorded and -1 when the version cannot be read.
int64_t SqliteStore::SchemaVersion() {
  Lease c(*this);
  if (!c) return -1;
  sqlite3_stmt* s = c->Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (s == nullptr || sqlite3_step(s) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(s, 0);
}

// Shows that a connection can be had and can run a statement; it reads no table and writes
// nothing.
bool SqliteStore::Ping() {
  Lease c(*this);
  if (!c) return false;
  sqlite3_stmt* s = c->Prepare("SELECT 1");
  return s != nullptr && sqlite3_step(s) == SQLITE_ROW;
}

StoreStatus SqliteStore::ReadMeta(const std::string& name, std::string& value) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  sqlite3_stmt* s = c->Prepare("SELECT value FROM server_meta WHERE name = ?");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, name);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return StoreStatus::NotFound;
  if (rc != SQLITE_ROW) return StoreStatus::Failed;
  value = ColumnBytes(s, 0);
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::WriteMeta(const std::string& name, const std::string& value) {
  return RunWrite([&](Connection& c) {
    sqlite3_stmt* s = c.Prepare(
        "INSERT INTO server_meta (name, value) VALUES (?, ?) "
        "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    if (s == nullptr) return StoreStatus::Failed;
    Bind(s, 1, name);
    BindBlob(s, 2, value);
    return sqlite3_step(s) == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
  });
}

StoreStatus SqliteStore::CountAccounts(int64_t& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  sqlite3_stmt* s = c->Prepare("SELECT COUNT(*) FROM accounts");
  if (s == nullptr || sqlite3_step(s) != SQLITE_ROW) return StoreStatus::Failed;
  out = sqlite3_column_int64(s, 0);
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::CreateAccount(const AccountRow& account, int64_t created_at) {
  return RunWrite([&](Connection& c) {
    // The creation time comes from the parameter, not from account.created_at. The token
    // generation and the ban flag are not listed, so a new account gets the schema's defaults for
    // them.
    sqlite3_stmt* s = c.Prepare(
        "INSERT INTO accounts (player_id, secret_hash, display_name, created_at) VALUES (?, ?, "
        "?, ?)");
    if (s == nullptr) return StoreStatus::Failed;
    Bind(s, 1, account.player_id);
    BindBlob(s, 2, account.secret_hash);
    Bind(s, 3, account.display_name);
    Bind(s, 4, created_at);
    if (sqlite3_step(s) == SQLITE_DONE) return StoreStatus::Ok;
    // Tells a player id that is already taken apart from other failures. The plain result code
    // would not say which constraint was broken.
    if (sqlite3_extended_errcode(c.db) == SQLITE_CONSTRAINT_PRIMARYKEY)
      return StoreStatus::Duplicate;
    return StoreStatus::Failed;
  });
}

StoreStatus SqliteStore::FindAccount(const std::string& player_id, AccountRow& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  return ReadAccount(*c, player_id, out);
}

StoreStatus SqliteStore::PutTransferCode(const std::string& player_id, const std::string& code_hash,
                                         int64_t expires_at) {
  return RunWrite([&](Connection& c) {
    // A player has one row here, so a new code overwrites the old one, which can then no longer be
    // found. The conflict clause covers player_id alone: a clash with another unique rule of the
    // table still fails the insert and is reported as Duplicate below.
    sqlite3_stmt* s = c.Prepare(
        "INSERT INTO transfer_codes (player_id, code_hash, expires_at) VALUES (?, ?, ?) "
        "ON CONFLICT (player_id) DO UPDATE SET code_hash = excluded.code_hash, "
        "expires_at = excluded.expires_at");
    if (s == nullptr) return StoreStatus::Failed;
    Bind(s, 1, player_id);
    BindBlob(s, 2, code_hash);
    Bind(s, 3, expires_at);
    if (sqlite3_step(s) == SQLITE_DONE) return StoreStatus::Ok;
    if (sqlite3_extended_errcode(c.db) == SQLITE_CONSTRAINT_UNIQUE) return StoreStatus::Duplicate;
    return StoreStatus::Failed;
  });
}

// Looks up the code, removes it and changes the secret as one write. Of two requests with the same
// code, the second runs after the first and gets NotFound. `out` is filled before the commit, so
// use it only when the result is Ok.
StoreStatus SqliteStore::RedeemTransferCode(const std::string& code_hash, int64_t now,
                                            const std::string& secret_hash, AccountRow& out) {
  return RunWrite([&](Connection& c) {
    sqlite3_stmt* s =
        c.Prepare("SELECT player_id, expires_at FROM transfer_codes WHERE code_hash = ?");
    if (s == nullptr) return StoreStatus::Failed;
    BindBlob(s, 1, code_hash);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return StoreStatus::NotFound;
    if (rc != SQLITE_ROW) return StoreStatus::Failed;
    std::string player_id = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // The expiry second itself is already too late: with expires_at 1000, a request at 999 passes
    // and one at 1000 is Expired. The row stays in the table until a new code replaces it.
    if (sqlite3_column_int64(s, 1) <= now) return StoreStatus::Expired;
    sqlite3_reset(s);
    sqlite3_stmt* used = c.Prepare("DELETE FROM transfer_codes WHERE player_id = ?");
    sqlite3_stmt* update = c.Prepare(
        "UPDATE accounts SET secret_hash = ?, token_generation = token_generation + 1 "
        "WHERE player_id = ?");
    if (used == nullptr || update == nullptr) return StoreStatus::Failed;
    Bind(used, 1, player_id);
    BindBlob(update, 1, secret_hash);
    Bind(update, 2, player_id);
    if (sqlite3_step(used) != SQLITE_DONE || sqlite3_step(update) != SQLITE_DONE)
      return StoreStatus::Failed;
    // Reads back the account with its raised token generation. If the account is gone, the
    // NotFound from here rolls back the deletion of the code as well.
    return ReadAccount(c, player_id, out);
  });
}

StoreStatus SqliteStore::PostBest(const std::string& player_id, const std::string& name,
                                  int64_t value, int64_t reached_at, int64_t seq, StatRow& out) {
  return RunWrite([&](Connection& c) {
    // The WHERE keeps the higher value and, on a tie, the earlier time and sequence number. With
    // 500 stored, posting 400 or 500 changes nothing and posting 600 replaces the row; SQLite
    // reports all three as done.
    sqlite3_stmt* s = c.Prepare(
        "INSERT INTO stats (player_id, name, value, reached_at, seq) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, "
        "reached_at = excluded.reached_at, seq = excluded.seq WHERE excluded.value > "
        "stats.value");
    if (s == nullptr) return StoreStatus::Failed;
    Bind(s, 1, player_id);
    Bind(s, 2, name);
    Bind(s, 3, value);
    Bind(s, 4, reached_at);
    Bind(s, 5, seq);
    if (sqlite3_step(s) != SQLITE_DONE) return StoreStatus::Failed;
    // Reads the row that now stands, so `out` holds the player's best even when the posted value
    // was not higher. As it is filled before the commit, it counts only when the result is Ok.
    sqlite3_stmt* q = c.Prepare(
        "SELECT s.value, s.reached_at, s.seq, a.display_name FROM stats s JOIN accounts a "
        "ON a.player_id = s.player_id WHERE s.player_id = ? AND s.name = ?");
    if (q == nullptr) return StoreStatus::Failed;
    Bind(q, 1, player_id);
    Bind(q, 2, name);
    if (sqlite3_step(q) != SQLITE_ROW) return StoreStatus::Failed;
    out = StatRow{player_id,
                  reinterpret_cast<const char*>(sqlite3_column_text(q, 3)),
                  name,
                  sqlite3_column_int64(q, 0),
                  sqlite3_column_int64(q, 1),
                  sqlite3_column_int64(q, 2)};
    return StoreStatus::Ok;
  });
}

StoreStatus SqliteStore::PlayerStats(const std::string& player_id, std::vector<StatRow>& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  sqlite3_stmt* s = c->Prepare(
      "SELECT name, value, reached_at, seq FROM stats WHERE player_id = ? ORDER BY name");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  out.clear();
  int rc;
  // The display name is left blank in these rows. If a step fails, `out` keeps the rows read so
  // far, so use it only on Ok.
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.push_back(StatRow{player_id, "", reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                          sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                          sqlite3_column_int64(s, 3)});
  return rc == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus SqliteStore::AllStats(const std::string& name, std::vector<StatRow>& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  // Leaves out banned players. The rows come in no particular order, so a caller that needs one
  // has to sort them.
  sqlite3_stmt* s = c->Prepare(
      "SELECT s.player_id, a.display_name, s.value, s.reached_at, s.seq FROM stats s "
      "JOIN accounts a ON a.player_id = s.player_id WHERE s.name = ? AND a.banned = 0");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, name);
  out.clear();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.push_back(StatRow{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), name,
                          sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3),
                          sqlite3_column_int64(s, 4)});
  return rc == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus SqliteStore::SetBanned(const std::string& player_id, bool banned, int64_t changed_at) {
  return RunWrite([&](Connection& c) {
    // The numbered parameters let the player id stay parameter 1 for Change although it stands
    // last in the SQL. int64_t{banned} picks the integer Bind and stores 0 or 1.
    StoreStatus status = Change(c, "UPDATE accounts SET banned = ?2 WHERE player_id = ?1",
                                player_id, [&](sqlite3_stmt* s) { Bind(s, 2, int64_t{banned}); });
    // The change and its log entry share one write, so neither is stored without the other. A
    // player who was not found gets no entry.
    return status == StoreStatus::Ok ? LogBoardChange(c, player_id, changed_at) : status;
  });
}

StoreStatus SqliteStore::RemoveStat(const std::string& player_id, const std::string& name,
                                    int64_t changed_at) {
  return RunWrite([&](Connection& c) {
    StoreStatus status = Change(c, "DELETE FROM stats WHERE player_id = ? AND name = ?", player_id,
                                [&](sqlite3_stmt* s) { Bind(s, 2, name); });
    return status == StoreStatus::Ok ? LogBoardChange(c, player_id, changed_at) : status;
  });
}

// Unlike PostBest, this replaces the stored value even with a lower one.
StoreStatus SqliteStore::SetStat(const std::string& player_id, const std::string& name,
                                 int64_t value, int64_t reached_at) {
  return RunWrite([&](Connection& c) {
    AccountRow account;
    // Checks for the account first, so an unknown player gives NotFound and nothing is inserted.
    StoreStatus status = ReadAccount(c, player_id, account);
    if (status != StoreStatus::Ok) return status;
    // The new row is numbered after the highest sequence in the whole table: 42 if that is 41, or
    // 1 if the table is empty.
    status = Change(c,
                    "INSERT INTO stats (player_id, name, value, reached_at, seq) "
                    // SQLite reads an upsert after a SELECT only when the SELECT has a WHERE.
                    "SELECT ?, ?, ?, ?, COALESCE(MAX(seq), 0) + 1 FROM stats WHERE true "
                    "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, "
                    "reached_at = excluded.reached_at, seq = excluded.seq",
                    player_id, [&](sqlite3_stmt* s) {
                      Bind(s, 2, name);
                      Bind(s, 3, value);
                      Bind(s, 4, reached_at);
                    });
    // reached_at is in microseconds and the log takes seconds: 5,250,000 becomes 5.
    return status == StoreStatus::Ok ? LogBoardChange(c, player_id, reached_at / 1000000) : status;
  });
}

StoreStatus SqliteStore::BoardChanges(int64_t after, std::vector<std::string>& players,
                                      int64_t& last) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  sqlite3_stmt* s =
      c->Prepare("SELECT seq, player_id FROM board_changes WHERE seq > ? ORDER BY seq");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, after);
  players.clear();
  // With no newer change, the caller gets its own number back. With `after` 7 and changes 8 and 9
  // stored, `last` becomes 9. A player changed twice is listed twice. After a failed read `last`
  // may stand partway, so move on to it only on Ok.
  last = after;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    last = sqlite3_column_int64(s, 0);
    players.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  }
  return rc == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus SqliteStore::SaveNames(const std::string& player_id, std::vector<std::string>& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  // A save has a row for each kept version, so DISTINCT is needed to list its name once.
  sqlite3_stmt* s = c->Prepare("SELECT DISTINCT name FROM saves WHERE player_id = ? ORDER BY name");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  out.clear();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  return rc == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

// Returns the newest version. On NotFound or Failed `out` keeps what it held before.
StoreStatus SqliteStore::GetSave(const std::string& player_id, const std::string& name,
                                 SaveRow& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  sqlite3_stmt* s = c->Prepare(
      "SELECT version, data FROM saves WHERE player_id = ? AND name = ? "
      "ORDER BY version DESC LIMIT 1");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  Bind(s, 2, name);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return StoreStatus::NotFound;
  if (rc != SQLITE_ROW) return StoreStatus::Failed;
  out.version = sqlite3_column_int64(s, 0);
  out.data = ColumnBytes(s, 1);
  sqlite3_reset(s);
  return StoreStatus::Ok;
}

// Stores a new version only if `expected` is the newest one, so a device working from an older
// save cannot overwrite a later one. A first save expects 0. `keep` must be at least 1, or the
// trim would delete the version just written.
StoreStatus SqliteStore::PutSave(const std::string& player_id, const std::string& name,
                                 int64_t expected, const std::string& data, int64_t saved_at,
                                 int keep, int64_t& version) {
  int64_t written = 0;
  StoreStatus status = RunWrite([&](Connection& c) {
    sqlite3_stmt* s =
        c.Prepare("SELECT COALESCE(MAX(version), 0) FROM saves WHERE player_id = ? AND name = ?");
    if (s == nullptr) return StoreStatus::Failed;
    Bind(s, 1, player_id);
    Bind(s, 2, name);
    if (sqlite3_step(s) != SQLITE_ROW) return StoreStatus::Failed;
    int64_t current = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    if (current != expected) {
      // Hands the caller the version that stands, so it can fetch that one before trying again.
      written = current;
      return StoreStatus::Conflict;
    }
    sqlite3_stmt* insert = c.Prepare(
        "INSERT INTO saves (player_id, name, version, data, size, saved_at) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    if (insert == nullptr) return StoreStatus::Failed;
    Bind(insert, 1, player_id);
    Bind(insert, 2, name);
    Bind(insert, 3, current + 1);
    BindBlob(insert, 4, data);
    Bind(insert, 5, static_cast<int64_t>(data.size()));
    Bind(insert, 6, saved_at);
    if (sqlite3_step(insert) != SQLITE_DONE) return StoreStatus::Failed;
    sqlite3_stmt* trim =
        c.Prepare("DELETE FROM saves WHERE player_id = ? AND name = ? AND version <= ?");
    if (trim == nullptr) return StoreStatus::Failed;
    Bind(trim, 1, player_id);
    Bind(trim, 2, name);
    // With version 7 current and `keep` 5, version 8 is written and everything up to 3 goes,
    // leaving 4 to 8. While there are fewer versions than that the limit is zero or below, and
    // nothing is deleted.
    Bind(trim, 3, current + 1 - keep);
    if (sqlite3_step(trim) != SQLITE_DONE) return StoreStatus::Failed;
    written = current + 1;
    return StoreStatus::Ok;
  });
  // The version is told only once it is committed (or, on Conflict, the one that stands).
  if (status == StoreStatus::Ok || status == StoreStatus::Conflict) version = written;
  return status;
}

StoreStatus SqliteStore::SaveVersions(const std::string& player_id, const std::string& name,
                                      std::vector<SaveVersion>& out) {
  Lease c(*this);
  if (!c) return StoreStatus::Failed;
  // Uses the stored size instead of reading the data, so listing versions does not load the saves
  // themselves. The newest comes first, and a save that does not exist gives Ok with an empty
  // list.
  sqlite3_stmt* s = c->Prepare(
      "SELECT version, size, saved_at FROM saves WHERE player_id = ? AND name = ? "
      "ORDER BY version DESC");
  if (s == nullptr) return StoreStatus::Failed;
  Bind(s, 1, player_id);
  Bind(s, 2, name);
  out.clear();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.push_back(SaveVersion{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                              sqlite3_column_int64(s, 2)});
  return rc == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

}  // namespace vs_server
