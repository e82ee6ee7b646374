/*
 * Opens the SQLite or PostgreSQL store and ties it to one master key before handing it out. The
 * store opens first, because BindKey needs its account count and recorded fingerprint to judge the
 * key file. Only after that check are the subkeys derived for the caller; on failure the result is
 * null and error says why.
 */
#include "open_store.h"

#include <sodium.h>
#include <sys/stat.h>

#include "postgres_store.h"
#include "sqlite_store.h"

namespace vs_server {

namespace {

constexpr char kFingerprint[] = "key_fingerprint";

// The PostgreSQL URL as a message may show it: without a password.
std::string Redacted(const std::string& url) {
  size_t scheme = url.find("://");
  size_t at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url;
  // Searches past the scheme, whose own colon would match first. A colon after the '@' is taken as
  // the port's and nothing is cut; otherwise user:pass@host becomes user@host.
  size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon) + url.substr(at);
}

// Any stat failure counts as absent, and size is then left untouched.
bool Exists(const std::string& path, off_t* size = nullptr) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (size) *size = st.st_size;
  return true;
}

// The key for `store`: checked against the fingerprint the database recorded, or recorded now.
bool BindKey(Store& store, const std::string& database, const std::string& key_path, Key& master,
             std::string& error) {
  // Must come before LoadOrCreateKey, which would create a new key for a missing file; existing
  // accounts' secrets could not be checked with it.
  if (!Exists(key_path)) {
    int64_t accounts = 0;
    if (store.CountAccounts(accounts) != StoreStatus::Ok) {
      error = "cannot read the accounts of " + database;
      return false;
    }
    if (accounts > 0) {
      error = "the key file " + key_path + " is missing, but " + database + " holds " +
              std::to_string(accounts) + (accounts == 1 ? " account" : " accounts") +
              " whose secrets only that key can check: restore the key file that belongs to "
              "this database (or name it with --key-file)";
      return false;
    }
  }
  if (!LoadOrCreateKey(key_path, master, error)) return false;
  std::string recorded;
  const std::string fingerprint = KeyFingerprint(master);
  switch (store.ReadMeta(kFingerprint, recorded)) {
    case StoreStatus::Ok:
      if (recorded == fingerprint) return true;
      error = "the key file " + key_path + " is not the key of " + database +
              " (it recorded another key's fingerprint): start with the key file that belongs "
              "to this database";
      return false;
    case StoreStatus::NotFound:
      // No fingerprint is recorded yet, so this key's is stored and later starts are held to it.
      if (store.WriteMeta(kFingerprint, fingerprint) == StoreStatus::Ok) return true;
      error = "cannot record the key's fingerprint in " + database;
      return false;
    default:
      error = "cannot read the key's fingerprint from " + database;
      return false;
  }
}

}  // namespace

std::unique_ptr<Store> OpenStore(const Options& options, ServerKeys& keys, std::string& error) {
  std::unique_ptr<Store> store;
  std::string database;
  if (options.db.empty()) {
    database = options.data_dir + "/veinstrike.db";
    off_t size = 0;
    // Checked before opening because SQLite accepts a zero-byte file as a new database, which
    // would hide the loss of the players. A missing file passes and starts fresh.
    if (Exists(database, &size) && size == 0) {
      error = database +
              " is empty (0 bytes), which the server never leaves it: restore it "
              "from a backup, or remove it to start with no players";
      return nullptr;
    }
    store = SqliteStore::Open(database, StandardMigrations(), error);
  } else {
    database = "the database " + Redacted(options.db);
    store = PostgresStore::Open(options.db, StandardMigrations(), error);
  }
  if (!store) return nullptr;
  const std::string key_path =
      options.key_file.empty() ? options.data_dir + "/server.key" : options.key_file;
  Key master{};
  bool bound = BindKey(*store, database, key_path, master, error);
  if (bound) keys = DeriveKeys(master);
  // Wipes the master key whether or not binding succeeded; the derivation above has to come first.
  sodium_memzero(master.data(), master.size());
  return bound ? std::move(store) : nullptr;
}

}  // namespace vs_server
