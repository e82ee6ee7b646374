// Fills a store with many players at once for load tests: a guest account and a Gold best for
// each, in big transactions, with secrets hashed by the server's own key so the players can sign
// in. Registering a million players over HTTP would take longer than the test itself.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "keys.h"

namespace vs_server {

struct SeedPlan {
  int64_t players = 0;
  // The first `Listed` players are written to the listing as "player_id secret token" lines.
  int64_t listed = 0;
  // Ids count up from here: twelve digits, far above the five to seven digits that registration
  // hands out first, so seeded and registered players never collide.
  int64_t first_id = 100000000000;
  int64_t created_at = 0;        // unix seconds
  int64_t token_expires_at = 0;  // unix seconds
};

// Into the SQLite database at `db_path` (created and migrated if needed).
bool SeedSqlite(const std::string& db_path, const ServerKeys& keys, const SeedPlan& plan,
                std::ostream& listing, std::string& error);

// As two CSV files in `dir` (accounts.csv, stats.csv, bytea written as \x hex) for a bulk COPY
// into another database that runs the same schema.
bool SeedCsv(const std::string& dir, const ServerKeys& keys, const SeedPlan& plan,
             std::ostream& listing, std::string& error);

}  // namespace vs_server
