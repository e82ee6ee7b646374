#include "migrations.h"

namespace vs_server {

namespace {

// The keys allow one stats row per player and name, but many saves rows, one for each version.
constexpr char kMigration1[] = R"(
CREATE TABLE accounts (
  player_id TEXT PRIMARY KEY,
  secret_hash BLOB NOT NULL,
  display_name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE stats (
  player_id TEXT NOT NULL REFERENCES accounts(player_id),
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  reached_at BIGINT NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY (player_id, name)
);
CREATE TABLE saves (
  player_id TEXT NOT NULL REFERENCES accounts(player_id),
  name TEXT NOT NULL,
  version BIGINT NOT NULL,
  data BLOB NOT NULL,
  size BIGINT NOT NULL,
  saved_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, name, version)
);
)";

// Moving an account to a new device: a one-time code per account (stored as a keyed hash), and a
// generation that retires the tokens signed before the account's secret changed.
constexpr char kMigration2[] = R"(
ALTER TABLE accounts ADD COLUMN token_generation BIGINT NOT NULL DEFAULT 0;
CREATE TABLE transfer_codes (
  player_id TEXT PRIMARY KEY REFERENCES accounts(player_id),
  code_hash BLOB NOT NULL UNIQUE,
  expires_at BIGINT NOT NULL
);
)";

// The server's own records (its key's fingerprint, the health check's write), banned accounts,
// and the log of board changes made beside the server (by veinstrike-admin) for every server's
// ranks to follow.
constexpr char kMigration3[] = R"(
ALTER TABLE accounts ADD COLUMN banned BIGINT NOT NULL DEFAULT 0;
CREATE TABLE server_meta (
  name TEXT PRIMARY KEY,
  value BLOB NOT NULL
);
CREATE TABLE board_changes (
  seq BIGINT PRIMARY KEY,
  player_id TEXT NOT NULL,
  changed_at BIGINT NOT NULL
);
)";

bool WordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const std::vector<std::string>& StandardMigrations() {
  static const std::vector<std::string> migrations{kMigration1, kMigration2, kMigration3};
  return migrations;
}

std::string PostgresMigration(const std::string& sql) {
  static const std::string blob = "BLOB";
  std::string out;
  size_t from = 0;
  for (size_t at = sql.find(blob); at != std::string::npos; at = sql.find(blob, at + 1)) {
    size_t end = at + blob.size();
    // Only the whole word: a column called blob_id stays as it is.
    if ((at > 0 && WordChar(sql[at - 1])) || (end < sql.size() && WordChar(sql[end]))) continue;
    out.append(sql, from, at - from).append("BYTEA");
    from = end;
  }
  return out.append(sql, from, std::string::npos);
}

}  // namespace vs_server
