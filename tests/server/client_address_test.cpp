/*
 * Checks how a client's address is worked out behind proxies and turned into a rate limit key.
 * Trusting builds a policy from network texts, and ClientOf applies it to the connection's peer
 * and the request headers. Addresses enter through ParseIp and are compared as FormatIp writes
 * them, so different spellings of one address compare equal.
 */
#include "client_address.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

// Builds a policy that trusts the given networks and reads one kind of header. A text that does
// not parse fails the calling test but does not stop it.
ProxyPolicy Trusting(std::vector<std::string> networks,
                     ForwardedHeader header = ForwardedHeader::kXForwardedFor) {
  ProxyPolicy policy;
  policy.header = header;
  for (const std::string& text : networks) {
    IpNetwork network;
    std::string error;
    EXPECT_TRUE(ParseNetwork(text, network, error)) << error;
    policy.trusted.push_back(network);
  }
  return policy;
}

TEST(ClientAddress, NetworksParseBothFamiliesAndRefuseWhatIsNotOne) {
  struct Case {
    const char* network;
    const char* address;
    bool contains;
  } cases[] = {
      {"10.0.0.0/8", "10.255.1.2", true},          {"10.0.0.0/8", "11.0.0.1", false},
      {"10.0.0.0/8", "::ffff:10.1.1.1", true},  // the mapped form is the same address
      {"192.168.1.7", "192.168.1.7", true},        {"192.168.1.7", "192.168.1.8", false},
      {"172.16.0.0/12", "172.31.255.255", true},   {"172.16.0.0/12", "172.32.0.0", false},
      {"2001:db8::/32", "2001:db8:ffff::1", true}, {"2001:db8::/32", "2001:db9::1", false},
      {"0.0.0.0/0", "203.0.113.9", true},          {"0.0.0.0/0", "2001:db8::1", false},
  };
  for (const Case& c : cases) {
    IpNetwork network;
    std::string error;
    ASSERT_TRUE(ParseNetwork(c.network, network, error)) << error;
    EXPECT_EQ(network.Contains(*ParseIp(c.address)), c.contains) << c.network << " " << c.address;
  }
  for (const char* bad : {"10.0.0.0/33", "10.0.0.1/8", "::/129", "10.0.0.0/", "10.0.0.0/x",
                          "example.com", "", "10.0.0.0/8/8", "fe80::1%eth0"}) {
    IpNetwork network;
    std::string error;
    EXPECT_FALSE(ParseNetwork(bad, network, error)) << bad;
    EXPECT_NE(error.find("--trusted-proxy"), std::string::npos) << bad;
  }
}

TEST(ClientAddress, ForwardedChainsAreBelievedOnlyAsFarAsTrustedHopsReach) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The /64 covers the peer 2001:db8::5 but not 2001:db8:1::9, so the bracket case has a trusted
  // proxy and an outside client.
  const ProxyPolicy xff = Trusting({"10.0.0.0/8", "2001:db8::/64"});
  const ProxyPolicy rfc = Trusting({"10.0.0.0/8"}, ForwardedHeader::kForwarded);
  struct Case {
    const char* name;
    const ProxyPolicy* policy;
    const char* peer;
    Headers headers;
    const char* client;
  } cases[] = {
      {"untrusted peer: its header is ignored",
       &xff,
       "203.0.113.5",
       {{"x-forwarded-for", "1.1.1.1"}},
       "203.0.113.5"},
      {"trusted peer names the client",
       &xff,
       "10.0.0.2",
       {{"x-forwarded-for", "198.51.100.7"}},
       "198.51.100.7"},
      {"a client's forged hop left of the real one",
       &xff,
       "10.0.0.2",
       {{"x-forwarded-for", "1.1.1.1, 198.51.100.7"}},
       "198.51.100.7"},
      {"two proxies, the chain split over two header lines",
       &xff,
       "10.0.0.2",
       {{"x-forwarded-for", "1.1.1.1, 198.51.100.7"}, {"x-forwarded-for", "10.9.9.9"}},
       "198.51.100.7"},
      {"garbage from the client stops the walk at the last good hop",
       &xff,
       "10.0.0.2",
       {{"x-forwarded-for", "nonsense, 10.3.3.3"}},
       "10.3.3.3"},
      {"trusted peer without the header is the client", &xff, "10.0.0.2", {}, "10.0.0.2"},
      {"ports and brackets",
       &xff,
       "2001:db8::5",
       {{"x-forwarded-for", "[2001:db8:1::9]:443"}},
       "2001:db8:1::9"},
      {"IPv4 with a port",
       &xff,
       "10.0.0.2",
       {{"x-forwarded-for", "198.51.100.7:5000"}},
       "198.51.100.7"},
      {"the other header is not the one the proxies write",
       &xff,
       "10.0.0.2",
       {{"forwarded", "for=1.1.1.1"}},
       "10.0.0.2"},
      {"Forwarded with quotes and other parameters",
       &rfc,
       "10.0.0.2",
       {{"forwarded", "for=1.1.1.1, for=\"[2001:db8::7]:80\";proto=https;by=10.0.0.2"}},
       "2001:db8::7"},
      {"Forwarded unknown hop", &rfc, "10.0.0.2", {{"forwarded", "for=unknown"}}, "10.0.0.2"},
      {"X-Forwarded-For ignored when Forwarded is the header",
       &rfc,
       "10.0.0.2",
       {{"x-forwarded-for", "1.1.1.1"}},
       "10.0.0.2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatIp(ClientOf(*ParseIp(c.peer), c.headers, *c.policy)), c.client) << c.name;
}

// Addresses that share a key share a limit. Both 2001:db8:1:2 addresses fall under one /64, while
// 2001:db8:1:3::1 gets its own. Text that is no address serves as its own key.
TEST(ClientAddress, RateLimitKeysJoinMappedFormsLoopbackAndOneIpv6Slash64) {
  struct Case {
    const char* address;
    const char* key;
  } cases[] = {
      {"203.0.113.5", "203.0.113.5"},
      {"::ffff:203.0.113.5", "203.0.113.5"},
      {"127.0.0.1", "loopback"},
      {"127.0.0.2", "loopback"},
      {"::1", "loopback"},
      {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"not an address", "not an address"},
  };
  for (const Case& c : cases) EXPECT_EQ(RateLimitKey(c.address), c.key) << c.address;
  EXPECT_EQ(FormatIp(*ParseIp("::ffff:1.2.3.4")), "1.2.3.4");
}

}  // namespace
}  // namespace vs_server
