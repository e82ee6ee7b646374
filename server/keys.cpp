/*
 * Loads or creates the master key file, derives purpose-specific subkeys from it, and supplies the
 * hex and random helpers around that. LoadOrCreateKey fills the master key first; DeriveKeys and
 * KeyFingerprint then run the same key derivation under different subkey numbers. The hex helpers
 * serve both directions of the key file. libsodium has to be initialised beforehand, which main
 * does before it opens the store.
 */
#include "keys.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vs_server {

namespace {

// The derivation reads exactly eight context bytes; the ninth here is the terminator. Changing
// this text changes the subkeys and the fingerprint, so a database bound to the old fingerprint
// would be refused.
constexpr char kContext[crypto_kdf_CONTEXTBYTES + 1] = "vstrike1";

// Exactly 64 hex digits and at most a final newline: anything else is not a key we wrote, and
// reading a part of it as the key would start a server that refuses every player.
bool ReadKey(int fd, const std::string& path, Key& key, std::string& error) {
  std::string text;
  char buffer[128];
  ssize_t n;
  // A valid file has at most 65 bytes, so reading goes on until end of file or a 66th byte.
  // Stopping at 65 would miss trailing junk.
  while (text.size() <= 65 && (n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read key file " + path + ": " + std::strerror(errno);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  if (text.size() == 65 && text.back() == '\n') text.pop_back();
  if (!FromHex(text, key.data(), key.size())) {
    error = "key file " + path + " must hold exactly 64 hex digits and at most a newline";
    return false;
  }
  return true;
}

}  // namespace

bool LoadOrCreateKey(const std::string& path, Key& key, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    bool ok = ReadKey(fd, path, key, error);
    close(fd);
    return ok;
  }
  // Only a missing file leads to a new key; a permission error, say, must not.
  if (errno != ENOENT) {
    error = "cannot open key file " + path + ": " + std::strerror(errno);
    return false;
  }
  // O_EXCL: two servers starting at once must not both write a key.
  fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create key file " + path + ": " + std::strerror(errno);
    return false;
  }
  randombytes_buf(key.data(), key.size());
  std::string text = ToHex(key.data(), key.size()) + "\n";
  bool ok =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // Builds the message before close, which may change errno.
  if (!ok) error = "cannot write key file " + path + ": " + std::strerror(errno);
  close(fd);
  // A partial file left behind would make the next start fail in ReadKey instead of creating a
  // key.
  if (!ok) unlink(path.c_str());
  return ok;
}

ServerKeys DeriveKeys(const Key& master) {
  ServerKeys keys;
  // Numbers 1 to 3 here and 4 in KeyFingerprint must stay distinct, or two purposes would share a
  // subkey.
  crypto_kdf_derive_from_key(keys.token_key.data(), keys.token_key.size(), 1, kContext,
                             master.data());
  crypto_kdf_derive_from_key(keys.secret_key.data(), keys.secret_key.size(), 2, kContext,
                             master.data());
  crypto_kdf_derive_from_key(keys.code_key.data(), keys.code_key.size(), 3, kContext,
                             master.data());
  return keys;
}

std::string KeyFingerprint(const Key& master) {
  Key subkey{};
  crypto_kdf_derive_from_key(subkey.data(), subkey.size(), 4, kContext, master.data());
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, subkey.data(), subkey.size(), nullptr, 0);
  sodium_memzero(subkey.data(), subkey.size());
  return ToHex(hash, sizeof hash);
}

std::string ToHex(const unsigned char* data, size_t size) {
  // The extra byte is for the terminator sodium_bin2hex writes: 32 bytes need 65 characters, and
  // 64 remain after pop_back.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

bool FromHex(const std::string& hex, unsigned char* out, size_t size) {
  if (hex.size() != size * 2) return false;
  size_t written = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can stop at a non-hex character without failing, so the end
  // position is checked too.
  if (sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, &end) != 0) return false;
  return written == size && end == hex.data() + hex.size();
}

uint64_t RandomBelow(uint64_t bound) {
  // Rejection sampling keeps the draw uniform for any bound.
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t r = 0;
  do randombytes_buf(&r, sizeof r);
  while (r >= limit);
  // limit is a multiple of bound, so each remainder is equally likely. For bound 10, the six
  // highest 64-bit values are redrawn.
  return r % bound;
}

}  // namespace vs_server
