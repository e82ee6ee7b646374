#include "postgres_store.h"

#include <pqxx/pqxx>

#include <algorithm>

namespace vs_server {

namespace {

// PostgreSQL allows 100 connections by default, and several servers may share it.
constexpr int kMaxConnections = 24;
// Taken while migrating, so servers that start together do not both run one migration.
constexpr int64_t kMigrationLock = 0x7665696e;

struct Statement {
  const char* name;
  const char* sql;
};

// Table and column names as in the migrations; ORDER BY name in bytes, as SQLite sorts it.
constexpr Statement kStatements[] = {
    {"ping", "SELECT 1"},
    {"read_meta", "SELECT value FROM server_meta WHERE name = $1"},
    {"write_meta",
     "INSERT INTO server_meta (name, value) VALUES ($1, $2) "
     "ON CONFLICT (name) DO UPDATE SET value = excluded.value"},
    {"count_accounts", "SELECT COUNT(*) FROM accounts"},
    {"schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_version"},
    {"create_account",
     "INSERT INTO accounts (player_id, secret_hash, display_name, created_at) "
     "VALUES ($1, $2, $3, $4)"},
    {"find_account",
     "SELECT secret_hash, display_name, created_at, token_generation, banned FROM accounts "
     "WHERE player_id = $1"},
    {"put_transfer_code",
     "INSERT INTO transfer_codes (player_id, code_hash, expires_at) VALUES ($1, $2, $3) "
     "ON CONFLICT (player_id) DO UPDATE SET code_hash = excluded.code_hash, "
     "expires_at = excluded.expires_at"},
    // Deleting the code and changing the secret in one statement: of two redemptions of one
    // code, only the one whose delete found it changes the account.
    {"redeem_transfer_code",
     "WITH used AS (DELETE FROM transfer_codes WHERE code_hash = $1 AND expires_at > $2 "
     "RETURNING player_id) "
     "UPDATE accounts a SET secret_hash = $3, token_generation = a.token_generation + 1 "
     "FROM used WHERE a.player_id = used.player_id "
     "RETURNING a.player_id, a.display_name, a.created_at, a.token_generation"},
    {"transfer_code_exists", "SELECT 1 FROM transfer_codes WHERE code_hash = $1"},
    // One statement, so one round trip and one commit. It always writes the row, keeping the
    // higher value, so RETURNING gives the row as it stands even when a concurrent post won.
    {"post_best",
     "WITH up AS (INSERT INTO stats (player_id, name, value, reached_at, seq) "
     "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player_id, name) DO UPDATE SET "
     "value = GREATEST(stats.value, excluded.value), "
     "reached_at = CASE WHEN excluded.value > stats.value THEN excluded.reached_at "
     "ELSE stats.reached_at END, "
     "seq = CASE WHEN excluded.value > stats.value THEN excluded.seq ELSE stats.seq END "
     "RETURNING value, reached_at, seq) "
     "SELECT up.value, up.reached_at, up.seq, a.display_name FROM up "
     "JOIN accounts a ON a.player_id = $1"},
    {"player_stats",
     "SELECT name, value, reached_at, seq FROM stats WHERE player_id = $1 "
     "ORDER BY name COLLATE \"C\""},
    {"all_stats",
     "SELECT s.player_id, a.display_name, s.value, s.reached_at, s.seq FROM stats s "
     "JOIN accounts a ON a.player_id = s.player_id WHERE s.name = $1 AND a.banned = 0"},
    // Each operator's change and its board change in one statement, so in one transaction.
    {"set_banned",
     "WITH changed AS (UPDATE accounts SET banned = $2 WHERE player_id = $1 RETURNING player_id) "
     "INSERT INTO board_changes (seq, player_id, changed_at) "
     "SELECT (SELECT COALESCE(MAX(seq), 0) + 1 FROM board_changes), player_id, $3::bigint "
     "FROM changed "
     "RETURNING seq"},
    {"remove_stat",
     "WITH changed AS (DELETE FROM stats WHERE player_id = $1 AND name = $2 RETURNING player_id) "
     "INSERT INTO board_changes (seq, player_id, changed_at) "
     "SELECT (SELECT COALESCE(MAX(seq), 0) + 1 FROM board_changes), player_id, $3::bigint "
     "FROM changed "
     "RETURNING seq"},
    {"set_stat",
     "WITH changed AS (INSERT INTO stats (player_id, name, value, reached_at, seq) "
     "SELECT $1::text, $2::text, $3::bigint, $4::bigint, "
     "(SELECT COALESCE(MAX(seq), 0) + 1 FROM stats) "
     "WHERE EXISTS (SELECT 1 FROM accounts WHERE player_id = $1::text) "
     "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, "
     "reached_at = excluded.reached_at, seq = excluded.seq RETURNING player_id) "
     "INSERT INTO board_changes (seq, player_id, changed_at) "
     "SELECT (SELECT COALESCE(MAX(seq), 0) + 1 FROM board_changes), player_id, $4::bigint / "
     "1000000 "
     "FROM changed RETURNING seq"},
    {"board_changes", "SELECT seq, player_id FROM board_changes WHERE seq > $1 ORDER BY seq"},
    {"save_names",
     "SELECT name FROM saves WHERE player_id = $1 GROUP BY name ORDER BY name COLLATE \"C\""},
    {"get_save",
     "SELECT version, data FROM saves WHERE player_id = $1 AND name = $2 "
     "ORDER BY version DESC LIMIT 1"},
    {"save_current",
     "SELECT COALESCE(MAX(version), 0) FROM saves WHERE player_id = $1 AND name = $2"},
    // The version check, the insert and the trim in one statement: one round trip, one commit.
    // The second column is null when the expected version was not the current one.
    {"save_put",
     "WITH cur AS (SELECT COALESCE(MAX(version), 0) AS v FROM saves "
     "WHERE player_id = $1::text AND name = $2::text), "
     "ins AS (INSERT INTO saves (player_id, name, version, data, size, saved_at) "
     "SELECT $1::text, $2::text, v + 1, $4::bytea, $5::bigint, $6::bigint FROM cur "
     "WHERE v = $3::bigint RETURNING version), "
     "del AS (DELETE FROM saves WHERE player_id = $1::text AND name = $2::text "
     "AND version <= $3::bigint + 1 - $7::bigint AND EXISTS (SELECT 1 FROM ins)) "
     "SELECT (SELECT v FROM cur), (SELECT version FROM ins)"},
    {"save_versions",
     "SELECT version, size, saved_at FROM saves WHERE player_id = $1 AND name = $2 "
     "ORDER BY version DESC"},
};

std::unique_ptr<pqxx::connection> Connect(const std::string& url, std::string& error) {
  try {
    auto db = std::make_unique<pqxx::connection>(url);
    // "already exists, skipping" and the like are not worth a line on stderr.
    pqxx::nontransaction quiet(*db);
    quiet.exec0("SET client_min_messages TO WARNING");
    quiet.commit();
    return db;
  } catch (const std::exception& e) {
    error = std::string("cannot connect to PostgreSQL: ") + e.what();
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return nullptr;
  }
}

std::string Trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

bool Migrate(pqxx::connection& db, const std::vector<std::string>& migrations, std::string& error) {
  size_t n = 0;
  try {
    pqxx::work w(db);
    w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    w.exec0(
        "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT PRIMARY KEY, "
        "applied_at BIGINT NOT NULL)");
    int64_t current =
        w.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0].as<int64_t>();
    if (current > static_cast<int64_t>(migrations.size())) {
      error = "the database has schema version " + std::to_string(current) +
              ", newer than this server knows (" + std::to_string(migrations.size()) + ")";
      return false;
    }
    for (n = static_cast<size_t>(current) + 1; n <= migrations.size(); ++n) {
      w.exec(PostgresMigration(migrations[n - 1]));
      w.exec_params0(
          "INSERT INTO schema_version (version, applied_at) "
          "VALUES ($1, EXTRACT(EPOCH FROM now())::BIGINT)",
          static_cast<int64_t>(n));
    }
    n = 0;
    w.commit();
    return true;
  } catch (const std::exception& e) {
    error = (n > 0 ? "migration " + std::to_string(n) + " failed: "
                   : std::string("cannot migrate the database: ")) +
            Trimmed(e.what());
    return false;
  }
}

// Bytes as a binary parameter. An empty string goes as text: an empty value, never NULL.
template <class Exec>
auto WithBytes(const std::string& bytes, Exec&& exec) {
  if (bytes.empty()) return exec(std::string());
  return exec(pqxx::binarystring(bytes.data(), bytes.size()));
}

// Bytes that are never empty (hashes) as a binary parameter.
pqxx::binarystring Binary(const std::string& bytes) {
  return pqxx::binarystring(bytes.data(), bytes.size());
}

std::string Bytes(const pqxx::field& field) { return pqxx::binarystring(field).str(); }

}  // namespace

struct PostgresStore::Connection {
  std::unique_ptr<pqxx::connection> db;
};

class PostgresStore::Lease {
 public:
  Lease(PostgresStore& store, bool fresh) : store_(store), c_(store.Borrow(fresh)) {}
  ~Lease() {
    if (c_) store_.GiveBack(c_, broken_);
  }
  pqxx::connection& operator*() const { return *c_->db; }
  explicit operator bool() const { return c_ != nullptr; }
  // The connection is gone; the pool replaces it.
  void Drop() { broken_ = true; }

 private:
  PostgresStore& store_;
  Connection* c_;
  bool broken_ = false;
};

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url,
                                                   const std::vector<std::string>& migrations,
                                                   std::string& error) {
  auto db = Connect(url, error);
  if (!db || !Migrate(*db, migrations, error)) return nullptr;
  for (const Statement& s : kStatements) db->prepare(s.name, s.sql);
  std::unique_ptr<PostgresStore> store(new PostgresStore(url));
  store->all_.push_back(std::make_unique<Connection>(Connection{std::move(db)}));
  store->idle_.push_back(store->all_.back().get());
  return store;
}

PostgresStore::PostgresStore(std::string url) : url_(std::move(url)) {}

PostgresStore::~PostgresStore() = default;

PostgresStore::Connection* PostgresStore::Borrow(bool fresh) {
  std::unique_lock lock(mutex_);
  for (;;) {
    bool room = static_cast<int>(all_.size()) + connecting_ < kMaxConnections;
    if (!idle_.empty() && !(fresh && room)) {
      Connection* c = idle_.back();
      idle_.pop_back();
      return c;
    }
    if (room) {
      // Connecting takes a round trip or more: the others keep using the pool meanwhile.
      ++connecting_;
      lock.unlock();
      std::string error;
      auto db = Connect(url_, error);
      if (db) {
        for (const Statement& s : kStatements) db->prepare(s.name, s.sql);
      }
      lock.lock();
      --connecting_;
      if (db) {
        all_.push_back(std::make_unique<Connection>(Connection{std::move(db)}));
        return all_.back().get();
      }
      returned_.notify_one();  // a waiter may try in this one's place
      // The database is unreachable and no connection is out that could come back.
      if (all_.empty() && connecting_ == 0) return nullptr;
      fresh = false;
      if (!idle_.empty()) continue;
    }
    fresh = false;
    returned_.wait(lock);
  }
}

void PostgresStore::GiveBack(Connection* connection, bool broken) {
  {
    std::lock_guard lock(mutex_);
    if (broken) {
      // What broke one connection (a database restart, most often) broke the idle ones too:
      // they go with it, so that no later write finds out on a dead one.
      idle_.push_back(connection);
      for (Connection* c : idle_)
        all_.erase(std::find_if(all_.begin(), all_.end(),
                                [&](const auto& owned) { return owned.get() == c; }));
      idle_.clear();
    } else {
      idle_.push_back(connection);
    }
  }
  returned_.notify_all();
}

// Runs `work` on a borrowed connection. When the connection turns out broken, work that is
// `repeatable` runs once more, on a new connection rather than another pooled one: reads, and
// writes whose repeat changes nothing, or that were in a transaction the break rolled back (a
// commit whose answer was lost throws in_doubt_error, and is not repeated).
template <class Work>
StoreStatus PostgresStore::Run(Work&& work, bool repeatable) {
  for (int attempt = 0; attempt < (repeatable ? 2 : 1); ++attempt) {
    Lease c(*this, attempt > 0);
    if (!c) return StoreStatus::Failed;
    try {
      return work(*c);
    } catch (const pqxx::broken_connection&) {
      c.Drop();
    } catch (const std::exception&) {
      if (!(*c).is_open()) c.Drop();
      return StoreStatus::Failed;
    }
  }
  return StoreStatus::Failed;
}

int64_t PostgresStore::SchemaVersion() {
  int64_t version = -1;
  Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    version = t.exec_prepared1("schema_version")[0].as<int64_t>();
    return StoreStatus::Ok;
  });
  return version;
}

bool PostgresStore::Ping() {
  return Run([&](pqxx::connection& db) {
           pqxx::nontransaction t(db);
           t.exec_prepared1("ping");
           return StoreStatus::Ok;
         }) == StoreStatus::Ok;
}

StoreStatus PostgresStore::ReadMeta(const std::string& name, std::string& value) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("read_meta", name);
    if (r.empty()) return StoreStatus::NotFound;
    value = Bytes(r[0][0]);
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::WriteMeta(const std::string& name, const std::string& value) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    WithBytes(value,
              [&](const auto& bytes) { return t.exec_prepared0("write_meta", name, bytes); });
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::CountAccounts(int64_t& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    out = t.exec_prepared1("count_accounts")[0].as<int64_t>();
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::CreateAccount(const AccountRow& account, int64_t created_at) {
  return Run([&](pqxx::connection& db) {
    try {
      pqxx::work w(db);
      WithBytes(account.secret_hash, [&](const auto& hash) {
        return w.exec_prepared0("create_account", account.player_id, hash, account.display_name,
                                created_at);
      });
      w.commit();
      return StoreStatus::Ok;
    } catch (const pqxx::unique_violation&) {
      return StoreStatus::Duplicate;
    }
  });
}

StoreStatus PostgresStore::FindAccount(const std::string& player_id, AccountRow& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("find_account", player_id);
    if (r.empty()) return StoreStatus::NotFound;
    out.player_id = player_id;
    out.secret_hash = Bytes(r[0][0]);
    out.display_name = r[0][1].as<std::string>();
    out.created_at = r[0][2].as<int64_t>();
    out.token_generation = r[0][3].as<int64_t>();
    out.banned = r[0][4].as<int64_t>() != 0;
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::PutTransferCode(const std::string& player_id,
                                           const std::string& code_hash, int64_t expires_at) {
  return Run([&](pqxx::connection& db) {
    try {
      pqxx::nontransaction t(db);
      t.exec_prepared0("put_transfer_code", player_id, Binary(code_hash), expires_at);
      return StoreStatus::Ok;
    } catch (const pqxx::unique_violation&) {
      return StoreStatus::Duplicate;
    }
  });
}

StoreStatus PostgresStore::RedeemTransferCode(const std::string& code_hash, int64_t now,
                                              const std::string& secret_hash, AccountRow& out) {
  return Run(
      [&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        pqxx::result r =
            t.exec_prepared("redeem_transfer_code", Binary(code_hash), now, Binary(secret_hash));
        if (r.empty())
          return t.exec_prepared("transfer_code_exists", Binary(code_hash)).empty()
                     ? StoreStatus::NotFound
                     : StoreStatus::Expired;
        out.player_id = r[0][0].as<std::string>();
        out.secret_hash = secret_hash;
        out.display_name = r[0][1].as<std::string>();
        out.created_at = r[0][2].as<int64_t>();
        out.token_generation = r[0][3].as<int64_t>();
        return StoreStatus::Ok;
      },
      /*repeatable=*/false);  // a repeat after a lost answer would find the code used up
}

StoreStatus PostgresStore::PostBest(const std::string& player_id, const std::string& name,
                                    int64_t value, int64_t reached_at, int64_t seq, StatRow& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::row r = t.exec_prepared1("post_best", player_id, name, value, reached_at, seq);
    out = StatRow{player_id,          r[3].as<std::string>(), name,
                  r[0].as<int64_t>(), r[1].as<int64_t>(),     r[2].as<int64_t>()};
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::PlayerStats(const std::string& player_id, std::vector<StatRow>& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("player_stats", player_id);
    out.clear();
    for (const pqxx::row& row : r)
      out.push_back(StatRow{player_id, "", row[0].as<std::string>(), row[1].as<int64_t>(),
                            row[2].as<int64_t>(), row[3].as<int64_t>()});
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::AllStats(const std::string& name, std::vector<StatRow>& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("all_stats", name);
    out.clear();
    out.reserve(r.size());
    for (const pqxx::row& row : r)
      out.push_back(StatRow{row[0].as<std::string>(), row[1].as<std::string>(), name,
                            row[2].as<int64_t>(), row[3].as<int64_t>(), row[4].as<int64_t>()});
    return StoreStatus::Ok;
  });
}

// An operator's change: its statement answers the board change's number, or nothing when it
// changed no row.
template <class... Args>
StoreStatus PostgresStore::Operator(const char* statement, Args&&... args) {
  return Run(
      [&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        return t.exec_prepared(statement, std::forward<Args>(args)...).empty()
                   ? StoreStatus::NotFound
                   : StoreStatus::Ok;
      },
      /*repeatable=*/false);  // a second board change for one change is harmless, but the
                              // answer would say NotFound for a change that was made
}

StoreStatus PostgresStore::SetBanned(const std::string& player_id, bool banned,
                                     int64_t changed_at) {
  return Operator("set_banned", player_id, int64_t{banned}, changed_at);
}

StoreStatus PostgresStore::RemoveStat(const std::string& player_id, const std::string& name,
                                      int64_t changed_at) {
  return Operator("remove_stat", player_id, name, changed_at);
}

StoreStatus PostgresStore::SetStat(const std::string& player_id, const std::string& name,
                                   int64_t value, int64_t reached_at) {
  return Operator("set_stat", player_id, name, value, reached_at);
}

StoreStatus PostgresStore::BoardChanges(int64_t after, std::vector<std::string>& players,
                                        int64_t& last) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("board_changes", after);
    players.clear();
    last = after;
    for (const pqxx::row& row : r) {
      last = row[0].as<int64_t>();
      players.push_back(row[1].as<std::string>());
    }
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::SaveNames(const std::string& player_id, std::vector<std::string>& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("save_names", player_id);
    out.clear();
    for (const pqxx::row& row : r) out.push_back(row[0].as<std::string>());
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::GetSave(const std::string& player_id, const std::string& name,
                                   SaveRow& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("get_save", player_id, name);
    if (r.empty()) return StoreStatus::NotFound;
    out.version = r[0][0].as<int64_t>();
    out.data = Bytes(r[0][1]);
    return StoreStatus::Ok;
  });
}

StoreStatus PostgresStore::PutSave(const std::string& player_id, const std::string& name,
                                   int64_t expected, const std::string& data, int64_t saved_at,
                                   int keep, int64_t& version) {
  return Run(
      [&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        try {
          pqxx::row r = WithBytes(data, [&](const auto& bytes) {
            return t.exec_prepared1("save_put", player_id, name, expected, bytes,
                                    static_cast<int64_t>(data.size()), saved_at, keep);
          });
          if (r[1].is_null()) {
            version = r[0].as<int64_t>();
            return StoreStatus::Conflict;
          }
          version = r[1].as<int64_t>();
          return StoreStatus::Ok;
        } catch (const pqxx::unique_violation&) {
          // Two writers that both found `expected` current both insert expected + 1: the primary
          // key lets the first commit win and fails the other, which reports the conflict.
          version = t.exec_prepared1("save_current", player_id, name)[0].as<int64_t>();
          return StoreStatus::Conflict;
        }
      },
      /*repeatable=*/false);  // if the first try was committed, a second would conflict
}

StoreStatus PostgresStore::SaveVersions(const std::string& player_id, const std::string& name,
                                        std::vector<SaveVersion>& out) {
  return Run([&](pqxx::connection& db) {
    pqxx::nontransaction t(db);
    pqxx::result r = t.exec_prepared("save_versions", player_id, name);
    out.clear();
    for (const pqxx::row& row : r)
      out.push_back(SaveVersion{row[0].as<int64_t>(), row[1].as<int64_t>(), row[2].as<int64_t>()});
    return StoreStatus::Ok;
  });
}

}  // namespace vs_server
