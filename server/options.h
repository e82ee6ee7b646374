// The command line of veinstrike-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vs_server {

struct Options {
  std::string Data_dir;
  std::string Db;  // postgresql://... ; empty: SQLite in <data dir>/veinstrike.db
  std::string Host = "127.0.0.1";
  int Port = -1;
  int Threads = 0;       // 0: the number of cores, at least 2
  std::string Key_file;  // empty: <data dir>/server.key
  int64_t Token_ttl = 86400;
  double Rate_ip = 20;        // requests per second per client address
  double Rate_register = 10;  // registrations per minute per client address
  double Rate_account = 30;   // score posts and save writes per minute per account
  std::string Log = "-";      // "-": stderr
  std::string Redis;          // redis://HOST:PORT: ranks and rate limits there; empty: in process
  bool Reuse_port = false;    // SO_REUSEPORT: several processes accept on one port
  std::vector<std::string> Allow_origins;  // pages that may call us from a browser; empty: none
  bool Help = false;
};

// False with a message in `error` on an unknown option, a missing or malformed value, or a
// missing --data-dir / --port, or an --allow-origin that is not an exact origin.
bool Parse_options(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();

}  // namespace vs_server
