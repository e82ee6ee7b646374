// veinstrike-admin: an operator's changes to one account, on the store a server runs on (SQLite
// in its data directory, or PostgreSQL). Every change logs a board change in the same
// transaction, and the running servers' ranks (in process or in Redis) follow it within a
// second; a server that starts later applies it as it loads.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vs_server {

// Runs the command line (without the program's name); what it did goes to `out`, what went wrong
// to `err`. Answers the exit code: 0 done, 1 the store or the player said no, 2 a usage mistake.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vs_server
