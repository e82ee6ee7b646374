// The schema as numbered migrations that every storage engine runs, so a SQLite file and a
// PostgreSQL database hold the same tables.
#pragma once

#include <string>
#include <vector>

namespace vs_server {

// Migration N (1-based) is the N-th text; each runs once, in one transaction with its
// schema_version row. Written for SQLite; BLOB is the only type another engine spells otherwise.
const std::vector<std::string>& StandardMigrations();

// The same migration for PostgreSQL: every BLOB column becomes BYTEA.
std::string PostgresMigration(const std::string& sql);

}  // namespace vs_server
