/*
 * Turns the argument list into an Options in one pass from left to right, then checks what only
 * the finished set can show. A flag takes the argument after it as its value, and small converters
 * vet numbers before they are used. The first problem ends parsing with one message, so later
 * mistakes stay unreported until the next start. Flags that are absent leave the defaults from the
 * struct untouched, and some of those defaults double as the mark for "not given". The help text
 * is kept by hand beside the parser, so a new option has to be added to both.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cors.h"
#include "redis_client.h"

namespace vs_server {

namespace {

// from_chars ignores the locale and takes no leading space or plus sign. Requiring ptr == end
// refuses trailing text: "80x" stops at the x and fails. A number too big for int64_t comes back
// as an error in ec. A number that parses but lies outside low..high has already been written to
// out, so callers pass a scratch variable and copy it only on success.
bool ToInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && out >= low && out <= high;
}

// Seconds, fractions allowed, more than 0 and at most a day.
bool ToSeconds(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all of
  // these. Comparing end with the full length refuses "10s", where parsing stops at the s.
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0 &&
         out <= 86400;
}

// Zero passes, unlike in ToSeconds, because a rate of 0 means no limit. There is no upper bound
// beyond being finite.
bool ToRate(const std::string& text, double& out) {
  // Needed before strtod: for an empty string it returns 0 with end at the start, which is also
  // the end, so the checks below would accept it and switch the limit off.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

// Maps a rate flag to its field inside out, so one branch of ParseOptions serves them all. Null
// means the flag is not a rate, which lets the result double as the match test. The pointer is
// good only as long as out lives.
double* RateOf(const std::string& flag, Options& out) {
  if (flag == "--rate-ip") return &out.rate_ip;
  if (flag == "--rate-register") return &out.rate_register;
  if (flag == "--rate-account") return &out.rate_account;
  if (flag == "--rate-sign-in") return &out.rate_sign_in;
  if (flag == "--rate-transfer") return &out.rate_transfer;
  if (flag == "--rate-transfer-failures") return &out.rate_transfer_failures;
  return nullptr;
}

}  // namespace

std::string Usage() {
  // The defaults quoted in this text are plain words, not read from Options: "default 32" for
  // --threads has to be changed together with the initializer of threads.
  return R"(usage: veinstrike-server --data-dir DIR --port PORT [options]

The Veinstrike game backend: guest accounts, the Gold leaderboard and cloud saves over HTTP.

  --data-dir DIR        where the database (veinstrike.db) and, by default, the key live;
                        created if missing
  --db URL              keep accounts, scores and saves in PostgreSQL instead, e.g.
                        postgresql://veinstrike@127.0.0.1:5432/veinstrike; several servers
                        may share one database (default: SQLite in DIR/veinstrike.db)
  --port PORT           TCP port to listen on; 0 picks a free one. The first line on stdout
                        is "listening on HOST:PORT"
  --host HOST           address to bind (default 127.0.0.1)
  --threads N           worker threads: requests the services work on at once; the rest
                        wait their turn, read whole, costing no thread (default 32)
  --io-threads N        threads that read and write the connections, and run a route while
                        another of them stays free (default: the CPUs the server may run on,
                        2 to 4)
  --key-file FILE       the server key (64 hex digits); created with mode 0600 if missing
                        (default DIR/server.key). Losing it invalidates every secret and token
  --token-ttl SECONDS   how long a sign-in token stays valid (default 86400)
  --rate-ip N           requests per second per client address (default 20; 0 = no limit)
  --rate-register N     registrations per minute per client address (default 10; 0 = no limit)
  --rate-account N      score posts and save writes per minute per account (default 30;
                        0 = no limit)
  --rate-sign-in N      sign-ins per minute per player id, whatever the address (default 10;
                        0 = no limit)
  --rate-transfer N     transfer codes made and redeemed per hour per client address
                        (default 10; 0 = no limit)
  --rate-transfer-failures N
                        failed transfer code redemptions per minute, all clients together
                        (default 60; 0 = no limit)
  --transfer-code-ttl SECONDS
                        how long a transfer code stays valid (default 86400)
  --min-free-disk MIB   GET /v1/health answers 503 while the disk holding DIR has less room
                        than this (default 100)
  --log FILE|-          one line per request to FILE, or "-" for stderr (default -)
  --redis URL           redis://HOST:PORT[/DB]: keep the leaderboard and the rate limits in
                        Redis so several server processes agree on them (default: in process)
  --reuse-port          bind with SO_REUSEPORT, so several processes listen on one port; give
                        them the same --key-file (or data dir) so their tokens agree
  --score-ceiling FILE|off
                        refuse a Gold post above twice the most lifetime gold the balance
                        lab's bots had at the account's age, from this table instead of the
                        one built in (docs/balance/score_ceiling.txt; server/API.md); "off"
                        judges no score (default: the built-in table)
  --allow-origin ORIGIN let a page from ORIGIN (exactly as the browser names it: scheme, host
                        and port, no path, e.g. http://127.0.0.1:8080) call the API from
                        the browser; repeat it for each origin. Pages from any other origin
                        get no CORS headers, so their browsers refuse the answers; there is
                        no * (default: none, no CORS headers at all)
  --tls-cert FILE       serve HTTPS: the certificate chain (PEM), with --tls-key
  --tls-key FILE        the certificate's private key (PEM)
  --trusted-proxy CIDR  a proxy (an address, or a network such as 10.0.0.0/8) whose
                        X-Forwarded-For names the client; repeat it for each. Requests from
                        anyone else are counted by their own address (default: none)
  --forwarded-header H  x-forwarded-for or forwarded (RFC 7239): the header the trusted
                        proxies write (default x-forwarded-for)
  --metrics-port PORT   serve GET /metrics (Prometheus text) on this port; 0 picks a free one,
                        named by the second line on stdout, "metrics on HOST:PORT"
                        (default: no metrics endpoint)
  --metrics-host HOST   the metrics endpoint's address (default 127.0.0.1)
  --max-connections N   open connections at most; at the cap the longest-idle one is closed
                        for a newcomer (default: the open-file limit, raised to its hard
                        limit, less 128; with TLS at most 1536, each holding about 80 KiB)
  --header-timeout S    seconds a request may take to send its headers (default 10)
  --request-timeout S   seconds a request may take to arrive whole, and an answer to be
                        written (default 30)
  --idle-timeout S      seconds a kept-alive connection may wait for its next request
                        (default 75)
  --help                this text
)";
}

// Writes into out as it goes, so after a false return out may be half filled and should not be
// used. It expects a freshly constructed Options, since the checks at the end rely on the initial
// values. When a flag is repeated the last value wins, except for --allow-origin and
// --trusted-proxy, which add to a list.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Returns before the checks for required options, so --help works alone. Arguments after it
    // are not looked at, and the caller must test out.help before relying on the other fields.
    if (flag == "--help" || flag == "-h") {
      out.help = true;
      return true;
    }
    // Takes no value, so it has to be handled before the step below that consumes the next
    // argument. Otherwise "--reuse-port --port 80" would swallow --port.
    if (flag == "--reuse-port") {
      out.reuse_port = true;
      continue;
    }
    // Reached by the last argument when it still wants a value. The name has not been checked yet,
    // so an unknown "--foo" in last place is also told that it needs a value.
    if (i + 1 >= args.size()) {
      error = flag.rfind("--", 0) == 0 ? flag + " needs a value" : "unexpected argument " + flag;
      return false;
    }
    // The extra step moves i onto the value, and the loop's own ++i then lands on the next flag:
    // flag at 0, value at 1, next flag at 2. The value is taken whatever it looks like, which lets
    // "--log -" through.
    const std::string& value = args[++i];
    int64_t n = 0;
    // Plain text options are copied as they stand. Whether a directory or file exists is not
    // tested here.
    if (flag == "--data-dir") {
      out.data_dir = value;
    } else if (flag == "--db") {
      // rfind with position 0 can match only at the very start, so this is a prefix test. Only the
      // scheme is checked; the rest of the URL is stored unexamined.
      if (value.rfind("postgresql://", 0) != 0 && value.rfind("postgres://", 0) != 0) {
        error = "--db must be a postgresql:// URL";
        return false;
      }
      out.db = value;
    } else if (flag == "--host") {
      out.host = value;
    } else if (flag == "--key-file") {
      out.key_file = value;
    } else if (flag == "--score-ceiling") {
      out.score_ceiling = value;
    } else if (flag == "--log") {
      out.log = value;
    } else if (flag == "--redis") {
      // The parsed address is thrown away: parsing serves to refuse a malformed URL at once, and
      // out keeps the text.
      RedisAddress address;
      if (!ParseRedisUrl(value, address, error)) return false;
      out.redis = value;
    } else if (flag == "--allow-origin") {
      std::string origin;
      if (!ParseOrigin(value, origin, error)) return false;
      out.allow_origins.push_back(origin);
    } else if (flag == "--port" || flag == "--metrics-port") {
      // 0 is allowed because it asks for a free port. Both port flags share the branch, and the
      // conditional below yields the chosen field itself, so the assignment writes into out.
      if (!ToInt(value, 0, 65535, n)) {
        error = flag + " must be a whole number from 0 to 65535";
        return false;
      }
      (flag == "--port" ? out.port : out.metrics_port) = static_cast<int>(n);
    } else if (flag == "--metrics-host") {
      out.metrics_host = value;
    } else if (flag == "--tls-cert") {
      out.tls_cert = value;
    } else if (flag == "--tls-key") {
      out.tls_key = value;
    } else if (flag == "--trusted-proxy") {
      IpNetwork network;
      if (!ParseNetwork(value, network, error)) return false;
      out.proxies.trusted.push_back(network);
    } else if (flag == "--forwarded-header") {
      // The comparison is exact, so "Forwarded" with a capital is refused. Past this test only two
      // values remain, which is why one comparison is enough to pick the enum.
      if (value != "x-forwarded-for" && value != "forwarded") {
        error = "--forwarded-header must be x-forwarded-for or forwarded";
        return false;
      }
      out.proxies.header =
          value == "forwarded" ? ForwardedHeader::kForwarded : ForwardedHeader::kXForwardedFor;
    } else if (flag == "--io-threads") {
      // Starts at 1 because 0 in Options means "choose from the CPUs"; that choice is made by
      // leaving the flag out.
      if (!ToInt(value, 1, 64, n)) {
        error = "--io-threads must be a whole number from 1 to 64";
        return false;
      }
      out.io_threads = static_cast<int>(n);
    } else if (flag == "--max-connections") {
      // Here too 0 is kept for the default. The upper bound fits an int, so the cast below loses
      // nothing.
      if (!ToInt(value, 1, 10'000'000, n)) {
        error = "--max-connections must be a whole number from 1 to 10000000";
        return false;
      }
      out.max_connections = static_cast<int>(n);
    } else if (flag == "--header-timeout" || flag == "--request-timeout" ||
               flag == "--idle-timeout") {
      // Parsed into a local first, so a refused value never reaches the timeout fields.
      double seconds = 0;
      if (!ToSeconds(value, seconds)) {
        error = flag + " must be a number of seconds, more than 0 and at most 86400";
        return false;
      }
      (flag == "--header-timeout"    ? out.header_timeout
       : flag == "--request-timeout" ? out.request_timeout
                                     : out.idle_timeout) = seconds;
    } else if (flag == "--threads") {
      if (!ToInt(value, 1, 1024, n)) {
        error = "--threads must be a whole number from 1 to 1024";
        return false;
      }
      out.threads = static_cast<int>(n);
    } else if (flag == "--token-ttl") {
      // Ten years of 365 days, 315360000 seconds, with leap days not counted.
      if (!ToInt(value, 1, 10LL * 365 * 86400, n)) {
        error = "--token-ttl must be a whole number of seconds from 1 to ten years";
        return false;
      }
      out.token_ttl = n;
    } else if (flag == "--transfer-code-ttl") {
      if (!ToInt(value, 1, 10LL * 365 * 86400, n)) {
        error = "--transfer-code-ttl must be a whole number of seconds from 1 to ten years";
        return false;
      }
      out.transfer_code_ttl = n;
    } else if (flag == "--min-free-disk") {
      // The limit is 2^40 MiB, which is 2^60 bytes and so still fits int64_t when counted in
      // bytes. The 1 must be 64 bits wide, since shifting a 32-bit int by 40 is undefined.
      if (!ToInt(value, 0, int64_t{1} << 40, n)) {
        error = "--min-free-disk must be a whole number of MiB >= 0";
        return false;
      }
      out.min_free_disk_mib = n;
    } else if (double* rate = RateOf(flag, out)) {
      // Parses straight into the field, so a refused number such as -5 is already stored there
      // when false is returned.
      if (!ToRate(value, *rate)) {
        error = flag + " must be a number >= 0";
        return false;
      }
    } else {
      // A stray word with something after it ends up here too, having taken the next argument as
      // its value.
      error = "unknown option " + flag;
      return false;
    }
  }
  // These checks wait until the loop is done because flags may come in any order. An explicitly
  // empty --data-dir counts as missing.
  if (out.data_dir.empty()) {
    error = "--data-dir is required";
    return false;
  }
  // ToInt refuses negative ports, so a value below 0 can only be the initial -1, meaning the flag
  // was never given.
  if (out.port < 0) {
    error = "--port is required";
    return false;
  }
  // The two emptiness tests differ exactly when one of the pair is set and the other is not; both
  // or neither passes.
  if (out.tls_cert.empty() != out.tls_key.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  return true;
}

}  // namespace vs_server
