/*
 * Parses IP addresses, networks and forwarding headers, and works out which address a request is
 * attributed to. ClientOf starts from the peer, has Hops list what the chosen header names and
 * ParseHop turn entries into addresses, and asks the policy before each step further back.
 * ParseNetwork fills the networks Trusts tests, and RateLimitKey turns address text into a bucket
 * name. No state is kept; the hop lists are views into the caller's header strings, which must
 * outlive them.
 */
#include "client_address.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vs_server {

namespace {

constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsMapped(const IpAddress& a) {
  return std::equal(std::begin(kMappedPrefix), std::end(kMappedPrefix), a.begin());
}

bool IsLoopback(const IpAddress& a) {
  if (IsMapped(a)) return a[12] == 127;
  IpAddress one{};
  one[15] = 1;
  return a == one;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One hop as proxies write it: "1.2.3.4", "1.2.3.4:5678", "::1", "[::1]" or "[::1]:5678",
// quoted or not.
std::optional<IpAddress> ParseHop(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Only a colon may follow the bracket; the port text after it is dropped without being
    // checked.
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    // For "[::1]:5678" close is 4, so three characters from index 1 give "::1".
    text = text.substr(1, close - 1);
  } else if (text.find(':') == text.rfind(':') && text.find(':') != std::string_view::npos) {
    text = text.substr(0, text.find(':'));  // IPv4 with a port
  }
  return ParseIp(text);
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The hops a chain names, nearest the client first. Forwarded elements without for= (or with
// an obfuscated or "unknown" one) count as hops that cannot be parsed.
std::vector<std::string_view> Hops(const std::vector<std::pair<std::string, std::string>>& headers,
                                   ForwardedHeader kind) {
  std::vector<std::string_view> hops;
  const char* name = kind == ForwardedHeader::kXForwardedFor ? "x-forwarded-for" : "forwarded";
  for (const auto& [header, value] : headers) {
    if (header != name) continue;
    for (std::string_view element : Split(value, ',')) {
      if (kind == ForwardedHeader::kXForwardedFor) {
        hops.push_back(element);
        continue;
      }
      // Stays empty when no for= is found, yet is still pushed, so ClientOf stops at this hop
      // instead of stepping past it.
      std::string_view hop;
      for (std::string_view pair : Split(element, ';')) {
        pair = Trim(pair);
        if (pair.size() > 4 && strncasecmp(pair.data(), "for=", 4) == 0) hop = pair.substr(4);
      }
      hops.push_back(hop);
    }
  }
  return hops;
}

}  // namespace

std::optional<IpAddress> ParseIp(std::string_view text) {
  // inet_pton needs a terminated string, which a view does not promise.
  std::string copy(text);
  IpAddress out{};
  in_addr v4;
  if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
    std::copy(std::begin(kMappedPrefix), std::end(kMappedPrefix), out.begin());
    std::memcpy(out.data() + 12, &v4, 4);
    return out;
  }
  in6_addr v6;
  if (inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
    std::memcpy(out.data(), &v6, 16);
    return out;
  }
  return std::nullopt;
}

std::string FormatIp(const IpAddress& address) {
  char text[INET6_ADDRSTRLEN];
  if (IsMapped(address)) return inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
  return inet_ntop(AF_INET6, address.data(), text, sizeof text);
}

bool IpNetwork::Contains(const IpAddress& address) const {
  for (int bit = 0; bit < prefix_bits; bit += 8) {
    int bits = std::min(8, prefix_bits - bit);
    // Keeps the top `bits` bits of the byte: for 108 prefix bits the last round has 4, and 0xff00
    // >> 4 cut to a byte is 0xf0. A prefix of 0 never enters the loop and matches every address.
    uint8_t mask = static_cast<uint8_t>(0xff00 >> bits);
    if ((address[bit / 8] & mask) != (base[bit / 8] & mask)) return false;
  }
  return true;
}

bool ParseNetwork(std::string_view text, IpNetwork& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "--trusted-proxy " + std::string(text) + ": " + why;
    return false;
  };
  size_t slash = text.find('/');
  std::optional<IpAddress> base = ParseIp(text.substr(0, slash));
  if (!base) return fail("not an IPv4 or IPv6 address");
  // The spelling decides the width, so an IPv4-mapped address written with colons takes a prefix
  // out of 128.
  bool v4 = text.substr(0, slash).find(':') == std::string_view::npos;
  int width = v4 ? 32 : 128, prefix = width;
  if (slash != std::string_view::npos) {
    std::string_view digits = text.substr(slash + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 ||
        prefix > width)
      return fail("the prefix length must be a whole number from 0 to " + std::to_string(width));
  }
  out.base = *base;
  out.prefix_bits = prefix + (128 - width);
  for (int bit = out.prefix_bits; bit < 128; ++bit)
    if (out.base[bit / 8] & (0x80 >> (bit % 8)))
      return fail("bits are set below the prefix (did you mean the network's first address?)");
  return true;
}

bool ProxyPolicy::Trusts(const IpAddress& address) const {
  for (const IpNetwork& network : trusted)
    if (network.Contains(address)) return true;
  return false;
}

IpAddress ClientOf(const IpAddress& peer,
                   const std::vector<std::pair<std::string, std::string>>& headers,
                   const ProxyPolicy& policy) {
  if (!policy.Trusts(peer)) return peer;
  std::vector<std::string_view> hops = Hops(headers, policy.header);
  IpAddress client = peer;
  for (auto hop = hops.rbegin(); hop != hops.rend() && policy.Trusts(client); ++hop) {
    std::optional<IpAddress> next = ParseHop(*hop);
    // An unreadable hop leaves the last trusted proxy as the client.
    if (!next) break;
    client = *next;
  }
  return client;
}

std::string RateLimitKey(std::string_view address) {
  std::optional<IpAddress> ip = ParseIp(address);
  if (!ip) return std::string(address);
  if (IsLoopback(*ip)) return "loopback";
  if (IsMapped(*ip)) return FormatIp(*ip);
  // Clears the lower 64 bits: 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
  std::fill(ip->begin() + 8, ip->end(), 0);
  return FormatIp(*ip) + "/64";
}

}  // namespace vs_server
