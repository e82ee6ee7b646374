// Bearer tokens: "<player id>.<expiry in unix seconds>.<HMAC-SHA256, hex>". The server keeps no
// token table: the signature covers the id, the expiry and the account's token generation (which
// a transfer to a new device raises), so a token survives a restart as long as the key file
// does, and stops working once its account's secret changes.
#pragma once

#include <cstdint>
#include <string>

#include "keys.h"

namespace vs_server {

enum class TokenCheck { Ok, Invalid, Expired };

struct TokenSigner {
  Key hmac_key{};

  std::string Sign(const std::string& player_id, int64_t expires_at, int64_t generation = 0) const;
  // On Ok fills `player_id`. A bad signature is Invalid even when the expiry is also past.
  TokenCheck Verify(const std::string& token, int64_t now, int64_t generation,
                    std::string& player_id) const;
  // The player a token names, unchecked (to look up its generation); false when it names none.
  static bool Claimed(const std::string& token, std::string& player_id);
};

}  // namespace vs_server
