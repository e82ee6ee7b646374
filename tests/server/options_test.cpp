/*
 * Feeds argument lists straight to ParseOptions, with no server started, and checks both sides of
 * its contract. On success it returns true and the parsed values are read back from the Options it
 * was given; on failure it returns false and leaves a message in the error string. The first test
 * walks through command lines that must be accepted, the second through a table of single
 * mistakes, each paired with a fragment the message has to contain.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

TEST(Options, DefaultsAndEveryFlag) {
  Options o;
  std::string error;
  // The two required flags alone, so the fields checked next show their defaults. Port 0 has to
  // pass here, though 70000 is refused in the test below.
  ASSERT_TRUE(ParseOptions({"--data-dir", "d", "--port", "0"}, o, error)) << error;
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.token_ttl, 86400);
  EXPECT_EQ(o.log, "-");
  EXPECT_EQ(o.port, 0);
  EXPECT_TRUE(o.redis.empty());
  EXPECT_FALSE(o.reuse_port);
  EXPECT_EQ(o.db, "");
  EXPECT_EQ(o.score_ceiling, "");
  // The same Options object goes through this call and the two long ones after it, so a value
  // expected below should be one its own call passes, not one an earlier call could have left
  // behind.
  ASSERT_TRUE(
      ParseOptions({"--data-dir", "d", "--port", "0", "--db", "postgres://u@h/v"}, o, error))
      << error;
  EXPECT_EQ(o.db, "postgres://u@h/v");
  // The values differ from the defaults checked above, such as 60 against 86400 for the token
  // lifetime, so a flag that was parsed but not stored would show. The bare --reuse-port comes
  // last: if it expected a value, there would be none left to take.
  ASSERT_TRUE(ParseOptions({"--data-dir",
                            "d",
                            "--port",
                            "8080",
                            "--host",
                            "0.0.0.0",
                            "--threads",
                            "3",
                            "--key-file",
                            "k",
                            "--token-ttl",
                            "60",
                            "--rate-ip",
                            "0",
                            "--rate-register",
                            "2.5",
                            "--rate-account",
                            "7",
                            "--rate-sign-in",
                            "4",
                            "--rate-transfer",
                            "3",
                            "--rate-transfer-failures",
                            "9",
                            "--transfer-code-ttl",
                            "120",
                            "--log",
                            "l",
                            "--redis",
                            "redis://127.0.0.1:6380/2",
                            "--score-ceiling",
                            "c.txt",
                            "--reuse-port"},
                           o, error))
      << error;
  EXPECT_EQ(o.port, 8080);
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.key_file, "k");
  EXPECT_EQ(o.token_ttl, 60);
  EXPECT_EQ(o.rate_ip, 0);
  // A rate may be fractional. 2.5 has an exact binary form, so plain equality holds; a value like
  // 0.1 could fail if the field and the literal differed in precision.
  EXPECT_EQ(o.rate_register, 2.5);
  EXPECT_EQ(o.rate_account, 7);
  EXPECT_EQ(o.rate_sign_in, 4);
  EXPECT_EQ(o.rate_transfer, 3);
  EXPECT_EQ(o.rate_transfer_failures, 9);
  EXPECT_EQ(o.transfer_code_ttl, 120);
  EXPECT_EQ(o.log, "l");
  EXPECT_EQ(o.redis, "redis://127.0.0.1:6380/2");
  EXPECT_TRUE(o.reuse_port);
  EXPECT_EQ(o.score_ceiling, "c.txt");
  ASSERT_TRUE(ParseOptions({"--data-dir",
                            "d",
                            "--port",
                            "1",
                            "--io-threads",
                            "2",
                            "--tls-cert",
                            "c.pem",
                            "--tls-key",
                            "k.pem",
                            "--trusted-proxy",
                            "10.0.0.0/8",
                            "--trusted-proxy",
                            "::1",
                            "--forwarded-header",
                            "forwarded",
                            "--metrics-port",
                            "0",
                            "--metrics-host",
                            "::1",
                            "--max-connections",
                            "500",
                            "--header-timeout",
                            "0.5",
                            "--request-timeout",
                            "20",
                            "--idle-timeout",
                            "120"},
                           o, error))
      << error;
  EXPECT_EQ(o.io_threads, 2);
  EXPECT_EQ(o.tls_cert, "c.pem");
  EXPECT_EQ(o.tls_key, "k.pem");
  // A repeated --trusted-proxy adds to the list instead of replacing it: one IPv4 range and one
  // bare IPv6 address make two entries.
  ASSERT_EQ(o.proxies.trusted.size(), 2u);
  EXPECT_TRUE(o.proxies.Trusts(*ParseIp("10.1.2.3")));
  EXPECT_TRUE(o.proxies.Trusts(*ParseIp("::1")));
  EXPECT_EQ(o.proxies.header, ForwardedHeader::kForwarded);
  EXPECT_EQ(o.metrics_port, 0);
  EXPECT_EQ(o.metrics_host, "::1");
  EXPECT_EQ(o.max_connections, 500);
  EXPECT_EQ(o.header_timeout, 0.5);
  EXPECT_EQ(o.request_timeout, 20);
  EXPECT_EQ(o.idle_timeout, 120);
  // A fresh object, since the one above already holds metrics and proxy settings that would hide
  // the defaults.
  Options defaults;
  ASSERT_TRUE(ParseOptions({"--data-dir", "d", "--port", "1"}, defaults, error));
  EXPECT_EQ(defaults.metrics_port, -1);  // no metrics endpoint unless asked
  EXPECT_EQ(defaults.metrics_host, "127.0.0.1");
  EXPECT_TRUE(defaults.proxies.trusted.empty());
  Options help;
  // Help succeeds without --data-dir or --port, which are otherwise required, as the first two
  // cases of the next test show.
  EXPECT_TRUE(ParseOptions({"--help"}, help, error));
  EXPECT_TRUE(help.help);
}

TEST(Options, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--port", "1"}, "--data-dir is required"},
      {{"--data-dir", "d"}, "--port is required"},
      {{"--data-dir", "d", "--port", "70000"}, "--port"},
      {{"--data-dir", "d", "--port", "12x"}, "--port"},
      {{"--data-dir", "d", "--port", "1", "--threads", "0"}, "--threads"},
      {{"--data-dir", "d", "--port", "1", "--token-ttl", "-5"}, "--token-ttl"},
      {{"--data-dir", "d", "--port", "1", "--rate-ip", "-1"}, "--rate-ip"},
      {{"--data-dir", "d", "--port", "1", "--rate-account", "fast"}, "--rate-account"},
      {{"--data-dir", "d", "--port", "1", "--rate-transfer", "-2"}, "--rate-transfer"},
      {{"--data-dir", "d", "--port", "1", "--transfer-code-ttl", "0"}, "--transfer-code-ttl"},
      {{"--data-dir", "d", "--port", "1", "--colour", "red"}, "unknown option --colour"},
      {{"--data-dir", "d", "--port"}, "--port needs a value"},
      {{"--data-dir", "d", "--port", "1", "--redis", "localhost:6379"}, "--redis must look like"},
      {{"--data-dir", "d", "--port", "1", "--redis", "redis://h:99999"}, "--redis must look like"},
      {{"--data-dir", "d", "--port", "1", "--redis", "redis://h:1/x"}, "--redis must look like"},
      {{"--data-dir", "d", "--port", "1", "--redis", "redis://:pw@h:1"}, "--redis must look like"},
      {{"--data-dir", "d", "--port", "1", "--db", "/var/lib/v.db"}, "--db must be a postgresql://"},
      {{"--data-dir", "d", "--port", "1", "--trusted-proxy", "10.0.0.1/8"}, "--trusted-proxy"},
      {{"--data-dir", "d", "--port", "1", "--trusted-proxy", "proxy.lan"}, "--trusted-proxy"},
      {{"--data-dir", "d", "--port", "1", "--forwarded-header", "x-real-ip"}, "--forwarded-header"},
      {{"--data-dir", "d", "--port", "1", "--tls-cert", "c.pem"}, "--tls-cert and --tls-key"},
      {{"--data-dir", "d", "--port", "1", "--tls-key", "k.pem"}, "--tls-cert and --tls-key"},
      {{"--data-dir", "d", "--port", "1", "--header-timeout", "0"}, "--header-timeout"},
      {{"--data-dir", "d", "--port", "1", "--idle-timeout", "1e9"}, "--idle-timeout"},
      {{"--data-dir", "d", "--port", "1", "--metrics-port", "-1"}, "--metrics-port"},
      {{"--data-dir", "d", "--port", "1", "--max-connections", "0"}, "--max-connections"},
      {{"--data-dir", "d", "--port", "1", "--io-threads", "0"}, "--io-threads"},
  };
  for (const Case& c : cases) {
    // New for each case, so a message left by the previous row cannot satisfy this one.
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.says;
    // A substring match: the wording around the fragment may change freely, but a renamed flag or
    // a reworded fragment needs its row updated.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vs_server
