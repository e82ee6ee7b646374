#include "net/socket_bytes.h"

// linux/tcp.h, not netinet/tcp.h: only the kernel's header has the received-bytes count.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace net {

std::optional<uint64_t> ReceivedBytes(int fd) {
  if (fd < 0) return std::nullopt;
  tcp_info info{};
  socklen_t size = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return std::nullopt;
  if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return std::nullopt;  // a kernel older than the count
  return info.tcpi_bytes_received;
}

}  // namespace net
