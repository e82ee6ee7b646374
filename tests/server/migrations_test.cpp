#include "migrations.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

TEST(Migrations, PostgresSpellsBlobAsBytea) {
  struct Case {
    const char* Sqlite;
    const char* Postgres;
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
  for (const Case& c : cases) EXPECT_EQ(Postgres_migration(c.Sqlite), c.Postgres) << c.Sqlite;
  // The shipped schema keeps no BLOB for PostgreSQL.
  for (const std::string& m : Standard_migrations())
    EXPECT_EQ(Postgres_migration(m).find("BLOB"), std::string::npos);
}

}  // namespace
}  // namespace vs_server
