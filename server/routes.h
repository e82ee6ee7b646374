// The HTTP face of the server (paths and bodies as in API.md). Each route is declared once in a
// table (method, path, whether it needs a token, which rate limit it spends, its handler) and the
// router checks tokens and limits for all of them in one place; handlers parse and check their
// request, call a service and answer JSON. Every failure is {"code", "message"}.
#pragma once

#include <memory>
#include <string>

#include "cors.h"
#include "http_message.h"
#include "rate_limit.h"
#include "services.h"

namespace vs_server {

struct Limits {
  std::unique_ptr<Limiter> per_ip;             // every request, by client address
  std::unique_ptr<Limiter> registration;       // registrations, by client address
  std::unique_ptr<Limiter> per_account;        // score posts and save writes, by account
  std::unique_ptr<Limiter> sign_in;            // sign-ins, by the player id they name
  std::unique_ptr<Limiter> transfer_codes;     // transfer codes made, by account
  std::unique_ptr<Limiter> transfer_address;   // transfer codes made and redeemed, by address
  std::unique_ptr<Limiter> transfer_failures;  // failed redemptions, all clients in one bucket
};

struct Backend {
  Accounts& accounts;
  Stats& stats;
  Saves& saves;
  Transfers& transfers;
  Health& health;
  Limits& limits;
  const CorsPolicy& cors;
};

// Fills `res` with the JSON error form.
void SetError(HttpResponse& res, int status, const char* code, const std::string& message);

class Router {
 public:
  explicit Router(Backend& backend) : b_(backend) {}

  // Answers any request: the per-address limit, the route's token and limit, its handler, and
  // the CORS headers. Never throws; a handler's exception is a 500.
  void Handle(const HttpRequest& req, HttpResponse& res) const;

 private:
  void Route(const HttpRequest& req, HttpResponse& res) const;

  Backend& b_;
};

}  // namespace vs_server
