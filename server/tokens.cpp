/*
 * Signs a player id and an expiry time with HMAC-SHA256 and checks the tokens made that way. Both
 * directions build the signed bytes through Signed_text, so they cannot drift apart. Verify checks
 * the shape first, then the signature, and reads the time only once the signature has matched.
 */
#include "tokens.h"

#include <sodium.h>

#include <charconv>

namespace vs_server {

namespace {

// The "v1." prefix is signed but does not appear in the token; changing this text turns the tokens
// already issued Invalid.
std::string Signed_text(const std::string& player_id, const std::string& expiry) {
  return "v1." + player_id + "." + expiry;
}

bool All_digits(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string Token_signer::Sign(const std::string& player_id, int64_t expires_at) const {
  std::string expiry = std::to_string(expires_at);
  std::string text = Signed_text(player_id, expiry);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         Hmac_key.data());
  return player_id + "." + expiry + "." + To_hex(mac, sizeof mac);
}

Token_check Token_signer::Verify(const std::string& token, int64_t now,
                                 std::string& player_id) const {
  size_t first = token.find('.');
  if (first == std::string::npos) return Token_check::Invalid;
  size_t second = token.find('.', first + 1);
  if (second == std::string::npos) return Token_check::Invalid;
  std::string id = token.substr(0, first);
  std::string expiry = token.substr(first + 1, second - first - 1);
  // Sign applies no such limits, so an id that is not 1 to 12 digits gets a token that fails here.
  // Eighteen digits stay below 10^18, which fits int64_t, so parsing the expiry below cannot
  // overflow.
  if (!All_digits(id, 12) || !All_digits(expiry, 18)) return Token_check::Invalid;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  if (!From_hex(token.substr(second + 1), mac, sizeof mac)) return Token_check::Invalid;
  std::string text = Signed_text(id, expiry);
  if (crypto_auth_hmacsha256_verify(mac, reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), Hmac_key.data()) != 0)
    return Token_check::Invalid;
  int64_t expires_at = 0;
  std::from_chars(expiry.data(), expiry.data() + expiry.size(), expires_at);
  // The expiry second itself is already too late: with expires_at 1000, now 999 is Ok and 1000 is
  // Expired.
  if (now >= expires_at) return Token_check::Expired;
  player_id = id;
  return Token_check::Ok;
}

}  // namespace vs_server
