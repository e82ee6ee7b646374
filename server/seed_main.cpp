// veinstrike-seed: fills a server's data directory with many players for a load test.
#include <sodium.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keys.h"
#include "seed.h"
#include "services.h"

using namespace vs_server;

namespace {

constexpr char kUsage[] = R"(usage: veinstrike-seed --data-dir DIR --players N --list FILE [options]

Adds N guest players, each with a Gold best, to the server's data in DIR (its key, DIR/server.key,
is created if missing), and writes "player_id secret token" lines for the first players to FILE.

  --data-dir DIR     the server's data directory
  --players N        how many players to add
  --list FILE        where the listing goes
  --listed N         how many players the listing holds (default: all, at most --players)
  --token-ttl S      lifetime of the listed tokens in seconds (default 604800)
  --csv DIR          write accounts.csv and stats.csv to DIR instead of into DIR/veinstrike.db,
                     for a bulk COPY into PostgreSQL
)";

// Takes the text only if all of it is one number: 10k stops before the end, a leading space or
// plus does not parse, and a value too large for 64 bits reports an error.
bool ToCount(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "veinstrike-seed: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string data_dir, list, csv;
  // A -1 means the option was not given: for players that is an error, for listed it means all of
  // them.
  int64_t players = -1, listed = -1, ttl = 7 * 86400;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Every option except --help takes a value, so a last word without one is refused here, before
    // its name is looked at.
    if (i + 1 >= args.size()) return Fail(args[i] + " needs a value\n\n" + kUsage);
    const std::string& flag = args[i];
    const std::string& value = args[++i];
    bool ok = true;
    if (flag == "--data-dir")
      data_dir = value;
    else if (flag == "--list")
      list = value;
    else if (flag == "--csv")
      csv = value;
    else if (flag == "--players")
      ok = ToCount(value, players);
    else if (flag == "--listed")
      ok = ToCount(value, listed);
    else if (flag == "--token-ttl")
      ok = ToCount(value, ttl) && ttl > 0;
    else
      return Fail("unknown option " + flag + "\n\n" + kUsage);
    if (!ok) return Fail(flag + " must be a whole number >= 0");
  }
  if (data_dir.empty() || list.empty() || players < 0)
    return Fail(std::string("--data-dir, --players and --list are required\n\n") + kUsage);
  // With ids starting at 100000000000, this many players still end at 100099999999, within the
  // twelve digits ValidPlayerId allows.
  if (players > 100000000) return Fail("--players is at most 100000000");
  // Must come before any key, random or hashing call. A positive result only means the library was
  // already started.
  if (sodium_init() < 0) return Fail("libsodium failed to start");

  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return Fail("cannot create " + data_dir + ": " + ec.message());
  std::string error;
  Key master{};
  // The server must use this same key file, or it would accept neither the secrets nor the tokens
  // in the listing.
  if (!LoadOrCreateKey(data_dir + "/server.key", master, error)) return Fail(error);
  ServerKeys keys = DeriveKeys(master);
  // The master key is wiped as soon as the derived keys exist, since nothing below needs it.
  sodium_memzero(master.data(), master.size());

  // Opened before seeding, so a bad path fails before any player is written. An existing file is
  // emptied.
  std::ofstream listing(list);
  if (!listing) return Fail("cannot create " + list);
  SeedPlan plan;
  plan.players = players;
  // With 1000 players, asking for 5000 lists 1000, asking for 0 lists none, and leaving the option
  // out lists all.
  plan.listed = listed < 0 ? players : std::min(listed, players);
  plan.created_at = UnixSeconds();
  plan.token_expires_at = plan.created_at + ttl;
  // Only the data directory is created above; a separate CSV directory must exist already.
  bool ok = csv.empty() ? SeedSqlite(data_dir + "/veinstrike.db", keys, plan, listing, error)
                        : SeedCsv(csv, keys, plan, listing, error);
  if (!ok) return Fail(error);
  std::printf("seeded %lld players, listed %lld\n", static_cast<long long>(players),
              static_cast<long long>(plan.listed));
  return 0;
}
