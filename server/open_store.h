// Which storage engine a server runs on: SQLite in the data directory, or PostgreSQL by --db.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "store.h"

namespace vs_server {

// The store with its migrations applied, or null with the reason in `error`.
std::unique_ptr<Store> OpenStore(const Options& options, std::string& error);

}  // namespace vs_server
