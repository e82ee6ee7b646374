// Fills a store with many players at once for load tests: a guest account and a Gold best for
// each, in big transactions, with secrets hashed by the server's own key so the players can sign
// in. Registering a million players over HTTP would take longer than the test itself.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "keys.h"

namespace vs_server {

struct Seed_plan {
  int64_t Players = 0;
  // The first `Listed` players are written to the listing as "player_id secret token" lines.
  int64_t Listed = 0;
  // Ids count up from here: twelve digits, far above the five to seven digits that registration
  // hands out first, so seeded and registered players never collide.
  int64_t First_id = 100000000000;
  int64_t Created_at = 0;        // unix seconds
  int64_t Token_expires_at = 0;  // unix seconds
};

// Into the SQLite database at `db_path` (created and migrated if needed).
bool Seed_sqlite(const std::string& db_path, const Server_keys& keys, const Seed_plan& plan,
                 std::ostream& listing, std::string& error);

// As two CSV files in `dir` (accounts.csv, stats.csv, bytea written as \x hex) for a bulk COPY
// into another database that runs the same schema.
bool Seed_csv(const std::string& dir, const Server_keys& keys, const Seed_plan& plan,
              std::ostream& listing, std::string& error);

}  // namespace vs_server
