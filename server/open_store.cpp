/*
 * Picks the store from Options::Db: empty opens SQLite under Data_dir, anything else PostgreSQL,
 * with the same Standard_migrations().
 */
#include "open_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace vs_server {

std::unique_ptr<Store> Open_store(const Options& options, std::string& error) {
  if (options.Db.empty())
    return Sqlite_store::Open(options.Data_dir + "/veinstrike.db", Standard_migrations(), error);
  return Postgres_store::Open(options.Db, Standard_migrations(), error);
}

}  // namespace vs_server
