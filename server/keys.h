// The server's secret key and the subkeys derived from it. The key lives in one file outside the
// code; token signing and secret hashing each get their own subkey so one cannot forge the other.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vs_server {

using Key = std::array<unsigned char, 32>;

struct ServerKeys {
  Key token_key{};   // HMAC-SHA256 key for tokens
  Key secret_key{};  // BLAKE2b key for hashing guest secrets
  Key code_key{};    // BLAKE2b key for hashing transfer codes
};

// Reads the key file, or creates it (mode 0600) with fresh random bytes when it does not exist.
// On failure returns false and says why in `error`.
bool LoadOrCreateKey(const std::string& path, Key& key, std::string& error);
ServerKeys DeriveKeys(const Key& master);
// Names the key without revealing it (a hash of a subkey used for nothing else), as hex; the
// database records it so that a server never runs on a key that is not its data's.
std::string KeyFingerprint(const Key& master);

std::string ToHex(const unsigned char* data, size_t size);
// Decodes exactly `size` bytes of hex; false on any other length or a non-hex digit.
bool FromHex(const std::string& hex, unsigned char* out, size_t size);
// Uniform in [0, bound), bound > 0.
uint64_t RandomBelow(uint64_t bound);

}  // namespace vs_server
