// Who a request comes from. Behind a proxy every request arrives from the proxy's address, so the
// address a trusted proxy forwards (X-Forwarded-For or Forwarded) stands in for it; from anyone
// else those headers are the client's own words and are ignored. Rate limits count by
// RateLimitKey: one IPv4 address (its IPv4-mapped IPv6 form included), one IPv6 /64 (what one
// subscriber gets), or the machine itself for every loopback address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vs_server {

// IPv4 is held in its IPv4-mapped form (::ffff:a.b.c.d), so one comparison serves both families.
using IpAddress = std::array<uint8_t, 16>;

std::optional<IpAddress> ParseIp(std::string_view text);
// Dotted IPv4 for IPv4 and IPv4-mapped addresses, RFC 5952 text for the rest.
std::string FormatIp(const IpAddress& address);

struct IpNetwork {
  IpAddress base{};
  int prefix_bits = 128;  // over the 128-bit form: an IPv4 /8 is 104 here

  bool Contains(const IpAddress& address) const;
};

// "10.0.0.0/8", "2001:db8::/32", or one address ("10.1.2.3" is a /32). False with the reason in
// `error` on anything else, or on host bits set below the prefix.
bool ParseNetwork(std::string_view text, IpNetwork& out, std::string& error);

enum class ForwardedHeader { kXForwardedFor, kForwarded };

struct ProxyPolicy {
  std::vector<IpNetwork> trusted;
  ForwardedHeader header = ForwardedHeader::kXForwardedFor;  // the one the proxies write

  bool Trusts(const IpAddress& address) const;
};

// The client of a request that came from `peer` with these headers (lower-case names). The
// forwarded chain is read from the right, the hop nearest to us, while each hop is trusted: an
// address the client wrote itself is never reached unless every proxy after it is trusted.
IpAddress ClientOf(const IpAddress& peer,
                   const std::vector<std::pair<std::string, std::string>>& headers,
                   const ProxyPolicy& policy);

// The rate limits' bucket of a client address given as FormatIp text (other text is its own key).
std::string RateLimitKey(std::string_view address);

}  // namespace vs_server
