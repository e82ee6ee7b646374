/*
 * Signs and checks tokens whose generation is part of the signed text but is not carried in the
 * token. A verifier must therefore supply it: Claimed reads the id unchecked, the caller finds
 * that account's generation, and Verify rebuilds the text through SignedText, as Sign did, and
 * compares the MAC. Both need the same key.
 */
#include "tokens.h"

#include <sodium.h>

#include <charconv>

namespace vs_server {

namespace {

// Generation 0 signs the text tokens had before generations, so those stay good.
std::string SignedText(const std::string& player_id, const std::string& expiry,
                       int64_t generation) {
  // For id 42, expiry 1000 and generation 3 this gives "v1.42.1000.3", while the token reads
  // "42.1000." and the hex.
  std::string text = "v1." + player_id + "." + expiry;
  return generation == 0 ? text : text + "." + std::to_string(generation);
}

bool AllDigits(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string TokenSigner::Sign(const std::string& player_id, int64_t expires_at,
                              int64_t generation) const {
  std::string expiry = std::to_string(expires_at);
  std::string text = SignedText(player_id, expiry, generation);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         hmac_key.data());
  return player_id + "." + expiry + "." + ToHex(mac, sizeof mac);
}

bool TokenSigner::Claimed(const std::string& token, std::string& player_id) {
  size_t dot = token.find('.');
  if (dot == std::string::npos || !AllDigits(token.substr(0, dot), 12)) return false;
  player_id = token.substr(0, dot);
  return true;
}

TokenCheck TokenSigner::Verify(const std::string& token, int64_t now, int64_t generation,
                               std::string& player_id) const {
  size_t first = token.find('.');
  if (first == std::string::npos) return TokenCheck::Invalid;
  size_t second = token.find('.', first + 1);
  if (second == std::string::npos) return TokenCheck::Invalid;
  std::string id = token.substr(0, first);
  std::string expiry = token.substr(first + 1, second - first - 1);
  // At most 18 digits stays below 10^18, so the expiry always fits int64_t when parsed further
  // down.
  if (!AllDigits(id, 12) || !AllDigits(expiry, 18)) return TokenCheck::Invalid;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  if (!FromHex(token.substr(second + 1), mac, sizeof mac)) return TokenCheck::Invalid;
  // Uses the expiry's characters as received, so even an added leading zero changes the text and
  // fails the check.
  std::string text = SignedText(id, expiry, generation);
  if (crypto_auth_hmacsha256_verify(mac, reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), hmac_key.data()) != 0)
    return TokenCheck::Invalid;
  int64_t expires_at = 0;
  std::from_chars(expiry.data(), expiry.data() + expiry.size(), expires_at);
  // The expiry second itself is too late: with 1000, 999 passes and 1000 does not.
  if (now >= expires_at) return TokenCheck::Expired;
  player_id = id;
  return TokenCheck::Ok;
}

}  // namespace vs_server
