// The command line of veinstrike-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client_address.h"

namespace vs_server {

struct Options {
  std::string data_dir;
  std::string db;  // postgresql://... ; empty: SQLite in <data dir>/veinstrike.db
  std::string host = "127.0.0.1";
  int port = -1;
  int threads = 32;      // workers: requests in the hands of the services at once
  int io_threads = 0;    // 0: the CPUs this process may run on, 2 to 4
  std::string key_file;  // empty: <data dir>/server.key
  int64_t token_ttl = 86400;
  double rate_ip = 20;        // requests per second per client address
  double rate_register = 10;  // registrations per minute per client address
  double rate_account = 30;   // score posts and save writes per minute per account
  double rate_sign_in = 10;   // sign-ins per minute per account id
  double rate_transfer = 10;  // transfer codes made and redeemed per hour per client address
  double rate_transfer_failures = 60;  // failed redemptions per minute, all clients together
  int64_t transfer_code_ttl = 86400;
  int64_t min_free_disk_mib = 100;  // health answers 503 below this much room for the data
  std::string log = "-";            // "-": stderr
  std::string redis;          // redis://HOST:PORT: ranks and rate limits there; empty: in process
  std::string score_ceiling;  // a table file; empty: the built-in one; "off": no check
  bool reuse_port = false;    // SO_REUSEPORT: several processes accept on one port
  std::vector<std::string> allow_origins;  // pages that may call us from a browser; empty: none
  std::string tls_cert;                    // both or neither: TLS on every connection
  std::string tls_key;
  ProxyPolicy proxies;    // peers whose forwarded client address is believed; none by default
  int metrics_port = -1;  // -1: no metrics endpoint
  std::string metrics_host = "127.0.0.1";
  int max_connections = 0;     // 0: the open-file limit less a reserve
  double header_timeout = 10;  // seconds
  double request_timeout = 30;
  double idle_timeout = 75;
  bool help = false;
};

// False with a message in `error` on an unknown option, a missing or malformed value, or a
// missing --data-dir / --port, an --allow-origin that is not an exact origin, a --trusted-proxy
// that is not an address or network, or only one of --tls-cert and --tls-key.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();

}  // namespace vs_server
