#include "open_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace vs_server {

std::unique_ptr<Store> OpenStore(const Options& options, std::string& error) {
  if (options.db.empty())
    return SqliteStore::Open(options.data_dir + "/veinstrike.db", StandardMigrations(), error);
  return PostgresStore::Open(options.db, StandardMigrations(), error);
}

}  // namespace vs_server
