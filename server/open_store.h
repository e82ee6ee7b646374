// Which storage engine a server runs on (SQLite in the data directory, or PostgreSQL by --db),
// and the key that belongs to its data.
#pragma once

#include <memory>
#include <string>

#include "keys.h"
#include "options.h"
#include "store.h"

namespace vs_server {

// The store with its migrations applied and its key in `keys`, or null with the reason in
// `error`. The database records its key's fingerprint on first start; a start refuses a key
// that is not the database's, a missing key beside a database that holds accounts, an empty
// (0-byte) SQLite file and one that fails its integrity check, naming the files. With neither a
// database nor a key, both are made.
std::unique_ptr<Store> OpenStore(const Options& options, ServerKeys& keys, std::string& error);

}  // namespace vs_server
