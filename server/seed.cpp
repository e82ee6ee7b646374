/*
 * Makes random players one at a time and writes an account and a gold score for each, either to
 * SQLite or to two CSV files. Both outputs share one generator, which fills a player, lists it if
 * it is among the first ones, and hands it to the output's callback; a false from the callback
 * ends the run. The SQLite path lets the store build its schema first, then inserts over a
 * connection of its own in large transactions.
 */
#include "seed.h"

#include <sodium.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "services.h"
#include "sqlite_store.h"

namespace vs_server {

namespace {

// Counts players, each of which takes two inserts. With 120000 players there are two full commits
// and a last one for the remaining 20000.
constexpr int64_t kRowsPerTransaction = 50000;

struct SeededPlayer {
  std::string player_id;
  std::string secret_hash;
  int64_t gold = 0;
  int64_t reached_at = 0;  // microseconds
  int64_t seq = 0;
};

// A score code as the game makes them: a mantissa and a power of ten, spread so the board has
// many distinct values and some ties.
int64_t RandomGold() {
  // Mantissa 34567 with exponent 12 gives 1234567. The largest result is 2999999, well inside the
  // range ValidScoreCode accepts.
  int64_t mantissa = 10000 + static_cast<int64_t>(RandomBelow(90000));
  int64_t exponent = static_cast<int64_t>(RandomBelow(30));
  return mantissa + 100000 * exponent;
}

// Makes every player in order and hands it to `each`; lists the first ones with a secret and a
// token signed by the server's key.
bool Generate(const ServerKeys& keys, const SeedPlan& plan, std::ostream& listing,
              const std::function<bool(const SeededPlayer&)>& each) {
  TokenSigner signer{keys.token_key};
  // One object is reused for every player, so a callback must copy whatever it keeps past its
  // return.
  SeededPlayer p;
  for (int64_t i = 0; i < plan.players; ++i) {
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    p.player_id = std::to_string(plan.first_id + i);
    p.secret_hash = HashGuestSecret(keys.secret_key, secret, sizeof secret);
    p.gold = RandomGold();
    // Seconds become microseconds, and adding the index gives each player a distinct time, in the
    // same order as seq.
    p.reached_at = plan.created_at * 1000000 + i;
    p.seq = i + 1;
    if (i < plan.listed)
      listing << p.player_id << ' ' << ToHex(secret, sizeof secret) << ' '
              << signer.Sign(p.player_id, plan.token_expires_at) << '\n';
    if (!each(p)) return false;
  }
  // Flushing brings out a write error still hidden in the buffer, so the stream's state below
  // covers the whole listing.
  listing.flush();
  return static_cast<bool>(listing);
}

// The result is taken before the reset, which readies the statement for the next player's
// bindings.
bool Step(sqlite3_stmt* s) {
  bool ok = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
  return ok;
}

}  // namespace

bool SeedSqlite(const std::string& db_path, const ServerKeys& keys, const SeedPlan& plan,
                std::ostream& listing, std::string& error) {
  // Opening the store once creates the file and its schema exactly as the server does.
  if (!SqliteStore::Open(db_path, StandardMigrations(), error)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = "cannot open " + db_path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still hand back a connection that has to be closed; closing null does
    // nothing.
    sqlite3_close(db);
    return false;
  }
  auto fail = [&](const std::string& what) {
    // The message belongs to the latest call on the connection, so it is read before anything else
    // uses db.
    error = what + ": " + sqlite3_errmsg(db);
    return false;
  };
  sqlite3_stmt* account = nullptr;
  sqlite3_stmt* stat = nullptr;
  // Running the work in a lambda lets each early return still reach the finalize and close calls
  // below.
  bool ok = [&] {
    // Nothing is acknowledged to anyone while seeding, so one sync at the end is enough.
    if (sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("cannot configure " + db_path);
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO accounts (player_id, secret_hash, display_name, "
                           "created_at) VALUES (?, ?, ?, ?)",
                           -1, &account, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO stats (player_id, name, value, reached_at, seq) "
                           "VALUES (?, ?, ?, ?, ?)",
                           -1, &stat, nullptr) != SQLITE_OK)
      return fail("cannot prepare the seed statements");
    // Players inserted since the last BEGIN; zero means no transaction is open.
    int64_t in_transaction = 0;
    bool generated = Generate(keys, plan, listing, [&](const SeededPlayer& p) {
      if (in_transaction == 0 && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("cannot begin");
      std::string name = "User_" + p.player_id;
      sqlite3_bind_text(account, 1, p.player_id.data(), static_cast<int>(p.player_id.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_blob(account, 2, p.secret_hash.data(), static_cast<int>(p.secret_hash.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_text(account, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(account, 4, plan.created_at);
      sqlite3_bind_text(stat, 1, p.player_id.data(), static_cast<int>(p.player_id.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_text(stat, 2, kGold, -1, SQLITE_STATIC);
      sqlite3_bind_int64(stat, 3, p.gold);
      sqlite3_bind_int64(stat, 4, p.reached_at);
      sqlite3_bind_int64(stat, 5, p.seq);
      if (!Step(account)) return fail("cannot insert player " + p.player_id);
      if (!Step(stat)) return fail("cannot insert the score of " + p.player_id);
      if (++in_transaction == kRowsPerTransaction) {
        in_transaction = 0;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
          return fail("cannot commit");
      }
      return true;
    });
    // The callback sets its own error through fail, so an empty one here means the listing could
    // not be written.
    if (!generated) {
      if (error.empty()) error = "cannot write the player listing";
      return false;
    }
    // Commits the last, partly filled batch. When the player count is a multiple of the batch size
    // nothing is open, and a COMMIT would fail.
    if (in_transaction > 0 && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("cannot commit");
    if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("cannot checkpoint");
    return true;
  }();
  // Statements must be finalized before the close, or SQLite refuses to close the connection.
  // Finalizing null is harmless, which covers a failed prepare.
  sqlite3_finalize(account);
  sqlite3_finalize(stat);
  sqlite3_close(db);
  return ok;
}

bool SeedCsv(const std::string& dir, const ServerKeys& keys, const SeedPlan& plan,
             std::ostream& listing, std::string& error) {
  std::ofstream accounts(dir + "/accounts.csv"), stats(dir + "/stats.csv");
  if (!accounts || !stats) {
    error = "cannot create the CSV files in " + dir;
    return false;
  }
  bool generated = Generate(keys, plan, listing, [&](const SeededPlayer& p) {
    const auto* hash = reinterpret_cast<const unsigned char*>(p.secret_hash.data());
    // The fields are digits, hex and User_ names, so nothing needs CSV quoting. The column order
    // matches the INSERT in SeedSqlite.
    accounts << p.player_id << ",\\x" << ToHex(hash, p.secret_hash.size()) << ",User_"
             << p.player_id << ',' << plan.created_at << '\n';
    stats << p.player_id << ',' << kGold << ',' << p.gold << ',' << p.reached_at << ',' << p.seq
          << '\n';
    return static_cast<bool>(accounts) && static_cast<bool>(stats);
  });
  // Closing writes out the last buffered bytes; a failure there marks the stream and is caught by
  // the check below.
  accounts.close();
  stats.close();
  if (!generated || !accounts || !stats) {
    error = "cannot write the CSV files in " + dir;
    return false;
  }
  return true;
}

}  // namespace vs_server
