// The HTTP face of the server (paths and bodies as in API.md): each route parses and checks its
// request, calls a service and answers JSON; every failure is {"code", "message"}.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>

#include "cors.h"
#include "rate_limit.h"
#include "services.h"

namespace httplib {
class Server;
}

namespace vs_server {

struct Limits {
  std::unique_ptr<Limiter> Per_ip;
  std::unique_ptr<Limiter> Register;
  std::unique_ptr<Limiter> Per_account;
};

struct Request_log {
  std::FILE* Out = stderr;
  std::mutex Mutex;
};

struct Backend {
  Store& Storage;
  Accounts& Account_service;
  Stats& Stat_service;
  Saves& Save_service;
  Ranks& Board;
  Limits& Limit;
  Request_log& Log;
  const Cors_policy& Cross_origin;
};

void Install_routes(httplib::Server& server, Backend& backend);

}  // namespace vs_server
