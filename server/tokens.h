// Bearer tokens: "<player id>.<expiry in unix seconds>.<HMAC-SHA256 of both, hex>". The server
// keeps no token table; the signature and the expiry are the whole check, so tokens survive a
// restart as long as the key file does.
#pragma once

#include <cstdint>
#include <string>

#include "keys.h"

namespace vs_server {

enum class TokenCheck { Ok, Invalid, Expired };

struct TokenSigner {
  Key hmac_key{};

  std::string Sign(const std::string& player_id, int64_t expires_at) const;
  // On Ok fills `player_id`. A bad signature is Invalid even when the expiry is also past.
  TokenCheck Verify(const std::string& token, int64_t now, std::string& player_id) const;
};

}  // namespace vs_server
