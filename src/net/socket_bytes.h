// The bytes a TCP socket has received so far, from the kernel's own count: the desktop client's
// watchdog reads it to stop an answer whose head alone floods the memory (cpp-httplib bounds the
// length of a header line, not the number of lines).
#pragma once

#include <cstdint>
#include <optional>

namespace net {

// Nothing when `fd` is not a TCP socket (closed meanwhile, or never connected).
std::optional<uint64_t> ReceivedBytes(int fd);

}  // namespace net
