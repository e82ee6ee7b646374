#include "migrations.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

TEST(Migrations, PostgresSpellsBlobAsBytea) {
  struct Case {
    const char* sqlite;
    const char* postgres;
  };
  const Case cases[] = {
      {"data BLOB NOT NULL", "data BYTEA NOT NULL"},
      {"(a BLOB,b BLOB)", "(a BYTEA,b BYTEA)"},
      {"BLOB", "BYTEA"},
      // Only the type word: names that contain it stay.
      {"BLOB_id TEXT, xBLOB BIGINT, BLOBS TEXT", "BLOB_id TEXT, xBLOB BIGINT, BLOBS TEXT"},
      {"value BIGINT", "value BIGINT"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PostgresMigration(c.sqlite), c.postgres) << c.sqlite;
  // The shipped schema keeps no BLOB for PostgreSQL.
  for (const std::string& m : StandardMigrations())
    EXPECT_EQ(PostgresMigration(m).find("BLOB"), std::string::npos);
}

}  // namespace
}  // namespace vs_server
