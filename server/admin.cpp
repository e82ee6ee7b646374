/*
 * Runs one administrative command against the store and reports through the two streams and an
 * exit code. RunAdmin parses the words, checks the verb, and only then opens SQLite or PostgreSQL
 * behind the common Store interface. "show" looks the account up and prints it; the other verbs go
 * to Change, which makes a single store call and turns its status into a message. Exit codes are 0
 * for success, 2 for input that was refused, and 1 when the store or the wanted record is not
 * available.
 */
#include "admin.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>

#include "postgres_store.h"
#include "score_ceiling.h"
#include "score_code.h"
#include "services.h"
#include "sqlite_store.h"

namespace vs_server {

namespace {

constexpr char kUsage[] =
    R"(usage: veinstrike-admin (--data-dir DIR | --db URL) COMMAND PLAYER_ID [VALUE]

Changes one account on the store a veinstrike-server runs on. Running servers follow every change
within a second (their ranks too, in process or in Redis).

  --data-dir DIR            the server's data directory (SQLite in DIR/veinstrike.db)
  --db URL                  or its PostgreSQL database, postgresql://USER@HOST:PORT/DB

  show PLAYER_ID            the account, its Gold score and its cloud saves
  ban PLAYER_ID             it can neither sign in nor post, and leaves the board
  unban PLAYER_ID           back as it was, its score back on the board
  remove-score PLAYER_ID    deletes its Gold score: off the board until it posts again
  reset-score PLAYER_ID V   sets its Gold score to the score code V (lower than now too)
)";

// Takes whole seconds, so callers holding microseconds divide first. 0 gives 1970-01-01T00:00:00Z,
// 20 characters, which fits the buffer.
std::string Utc(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Once Parse has succeeded, exactly one of data_dir and db is set, and rest holds one value for
// reset-score and nothing for any other verb.
struct Command {
  std::string data_dir, db, verb, player_id;
  std::vector<std::string> rest;
};

// Options may stand before, between or after the words, and a repeated option keeps its last
// value. Parse does not judge the verb itself; RunAdmin does that afterwards.
bool Parse(const std::vector<std::string>& args, Command& c, std::string& error) {
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" || args[i] == "--db") {
      if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        return false;
      }
      std::string& value = args[i] == "--db" ? c.db : c.data_dir;
      // The next argument is taken as it is, even if it starts with "--", and the increment keeps
      // the loop from reading it again as a word.
      value = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      error = "unknown option " + args[i];
      return false;
    } else {
      words.push_back(args[i]);
    }
  }
  // Equal means both empty or both set, so this one test refuses neither and both. An option given
  // an empty value counts as not given.
  if (c.data_dir.empty() == c.db.empty()) {
    error = "give one of --data-dir and --db";
    return false;
  }
  if (words.size() < 2) {
    error = "give a command and a player id";
    return false;
  }
  c.verb = words[0];
  c.player_id = words[1];
  c.rest.assign(words.begin() + 2, words.end());
  // An unknown verb is held to zero values here, so "foo 12 3" is refused for its extra word
  // before anyone looks at "foo".
  size_t values = c.verb == "reset-score" ? 1 : 0;
  if (c.rest.size() != values) {
    error = c.verb + (values ? " takes a player id and a value" : " takes a player id");
    return false;
  }
  if (!ValidPlayerId(c.player_id)) {
    error = "a player id is 1 to 12 digits";
    return false;
  }
  return true;
}

std::unique_ptr<Store> Open(const Command& c, std::string& error) {
  if (!c.db.empty()) return PostgresStore::Open(c.db, StandardMigrations(), error);
  // Never a new database: a mistyped directory must not look like one with no players.
  const std::string path = c.data_dir + "/veinstrike.db";
  struct stat st;
  // SQLite accepts a zero-length file as a valid empty database, so an empty file is refused just
  // like a missing one.
  if (stat(path.c_str(), &st) != 0 || st.st_size == 0) {
    error = "no database at " + path;
    return nullptr;
  }
  return SqliteStore::Open(path, StandardMigrations(), error);
}

int Show(Store& store, const AccountRow& account, std::ostream& out, std::ostream& err) {
  std::vector<StatRow> stats;
  std::vector<std::string> saves;
  // Both reads finish before anything is printed, so a failure here leaves no half-written account
  // on the output.
  if (store.PlayerStats(account.player_id, stats) != StoreStatus::Ok ||
      store.SaveNames(account.player_id, saves) != StoreStatus::Ok) {
    err << "veinstrike-admin: cannot read the account's scores and saves\n";
    return 1;
  }
  out << "player_id " << account.player_id << "\n"
      << "display_name " << account.display_name << "\n"
      << "created_at " << Utc(account.created_at) << "\n"
      << "banned " << (account.banned ? "yes" : "no") << "\n"
      << "token_generation " << account.token_generation << "\n";
  bool scored = false;
  for (const StatRow& row : stats) {
    if (row.name != kGold) continue;
    scored = true;
    // The exponent is cut, not rounded, to two decimals: 5.4779 becomes 547.79, then 547, then
    // 5.47. reached_at is in microseconds, hence the division before Utc.
    out << "gold " << row.value << " (about 10^" << std::floor(ScoreLog10(row.value) * 100) / 100
        << " gold), reached " << Utc(row.reached_at / 1000000) << "\n";
  }
  if (!scored) out << "gold none\n";
  for (const std::string& name : saves) {
    std::vector<SaveVersion> versions;
    if (store.SaveVersions(account.player_id, name, versions) != StoreStatus::Ok ||
        versions.empty())
      continue;
    out << "save " << name << " version " << versions.front().version << ", "
        << versions.front().size << " bytes, saved " << Utc(versions.front().saved_at) << "\n";
  }
  return 0;
}

// Expects a verb RunAdmin has already accepted: the last branch takes whatever is left as
// reset-score and reads rest[0], which Parse guarantees only for that verb.
int Change(Store& store, const Command& c, std::ostream& out, std::ostream& err) {
  const int64_t now = UnixSeconds();
  StoreStatus status;
  std::string done;
  if (c.verb == "ban" || c.verb == "unban") {
    status = store.SetBanned(c.player_id, c.verb == "ban", now);
    done = c.verb == "ban" ? "banned " : "unbanned ";
  } else if (c.verb == "remove-score") {
    status = store.RemoveStat(c.player_id, kGold, now);
    done = "removed the Gold score of ";
    // Handled here because NotFound for this verb is reported as a missing score; the shared check
    // further down would report a missing player.
    if (status == StoreStatus::NotFound) {
      err << "veinstrike-admin: " << c.player_id << " has no Gold score\n";
      return 1;
    }
  } else {
    int64_t value = -1;
    const std::string& text = c.rest[0];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12abc" reads as 12 with `end`
    // short of the text; comparing `end` refuses it. By the rule in the message, 1234567 is valid:
    // 12 times 100000 plus the mantissa 34567.
    if (ec != std::errc() || end != text.data() + text.size() || !ValidScoreCode(value)) {
      err << "veinstrike-admin: " << text
          << " is not a score code the game makes (0 to 99999, or a mantissa of 10000 to 99999 "
             "plus 100000 times the power of ten)\n";
      return 2;
    }
    // Stat times are in microseconds, unlike `now`, which the other verbs pass in seconds. Show
    // divides by 1000000 to match.
    status = store.SetStat(c.player_id, kGold, value, UnixMicros());
    done = "set the Gold score to " + text + " for ";
  }
  if (status == StoreStatus::NotFound) {
    err << "veinstrike-admin: no player " << c.player_id << "\n";
    return 1;
  }
  if (status != StoreStatus::Ok) {
    err << "veinstrike-admin: the store failed; nothing was changed\n";
    return 1;
  }
  out << done << c.player_id << "\n";
  return 0;
}

}  // namespace

int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is recognised only as the sole argument; next to others, "--help" reaches Parse and is
  // refused as an unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  Command c;
  std::string error;
  if (!Parse(args, c, error)) {
    err << "veinstrike-admin: " << error << "\n\n" << kUsage;
    return 2;
  }
  // Checked before the store is opened, so a mistyped verb never touches the database, and Change
  // can rely on the verb being one of these.
  const bool known = c.verb == "show" || c.verb == "ban" || c.verb == "unban" ||
                     c.verb == "remove-score" || c.verb == "reset-score";
  if (!known) {
    err << "veinstrike-admin: unknown command " << c.verb << "\n\n" << kUsage;
    return 2;
  }
  std::unique_ptr<Store> store = Open(c, error);
  if (!store) {
    err << "veinstrike-admin: " << error << "\n";
    return 1;
  }
  // Changes skip the account lookup below and learn from the store's own NotFound that there was
  // nothing to change.
  if (c.verb != "show") return Change(*store, c, out, err);
  AccountRow account;
  StoreStatus status = store->FindAccount(c.player_id, account);
  // Kept apart from other failures, so that a wrong id is not mistaken for a store that cannot be
  // read.
  if (status == StoreStatus::NotFound) {
    err << "veinstrike-admin: no player " << c.player_id << "\n";
    return 1;
  }
  if (status != StoreStatus::Ok) {
    err << "veinstrike-admin: cannot read the account\n";
    return 1;
  }
  return Show(*store, account, out, err);
}

}  // namespace vs_server
