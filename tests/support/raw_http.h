// A bare TCP client for tests that must send what no HTTP library sends: broken or ambiguous
// framing, bytes one at a time, half-closed connections, chosen source addresses. Every call
// that waits has a deadline.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace test_support {

class RawSocket {
 public:
  // Connects to `host` (IPv4 or IPv6 text) and `port`, from `source` when one is given.
  explicit RawSocket(int port, const std::string& host = "127.0.0.1",
                     const std::string& source = "") {
    sockaddr_storage to{}, from{};
    socklen_t length = 0;
    int family = Address(host, port, to, length);
    if (family < 0) return;
    fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    socklen_t from_length = 0;
    if (!source.empty() && (Address(source, 0, from, from_length) != family ||
                            bind(fd_, reinterpret_cast<sockaddr*>(&from), from_length) != 0)) {
      Close();
      return;
    }
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), length) != 0) Close();
  }
  ~RawSocket() { Close(); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;
  RawSocket(RawSocket&& other) noexcept : fd_(other.fd_), pending_(std::move(other.pending_)) {
    other.fd_ = -1;
  }

  bool connected() const { return fd_ >= 0; }

  // False once the peer has closed or reset the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  void ShutdownWrite() { shutdown(fd_, SHUT_WR); }

  // One answer: the status line, the headers and a Content-Length body (none for a HEAD, 1xx,
  // 204 or 304 answer); "" when none comes whole within `timeout`.
  std::string ReadAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                         bool head = false) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      size_t end = pending_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::string header = pending_.substr(0, end + 4);
        size_t body = head || NoBody(header) ? 0 : ContentLength(header);
        if (pending_.size() >= end + 4 + body) {
          std::string answer = pending_.substr(0, end + 4 + body);
          pending_.erase(0, answer.size());
          return answer;
        }
      }
      if (!Fill(until)) return "";
    }
  }

  // Whether the server closes the connection (EOF or reset) within `timeout`; what arrives
  // meanwhile is kept for ReadAnswer.
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (!Fill(until)) return eof_;
    }
  }

  int fd() const { return fd_; }

 private:
  static int Address(const std::string& host, int port, sockaddr_storage& out, socklen_t& length) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v4;
      return AF_INET;
    }
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v6;
      return AF_INET6;
    }
    return -1;
  }

  static bool NoBody(const std::string& header) {
    int status = std::atoi(header.c_str() + header.find(' ') + 1);
    return status < 200 || status == 204 || status == 304;
  }

  static size_t ContentLength(const std::string& header) {
    std::string lower = header;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
  }

  // Reads what has come by `until`; false at the deadline, on EOF (eof_ set) or on a reset.
  bool Fill(std::chrono::steady_clock::time_point until) {
    if (fd_ < 0 || eof_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  bool eof_ = false;
  std::string pending_;
};

// The status of an answer ("HTTP/1.1 200 OK..." gives 200), 0 for none.
inline int StatusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

inline std::string BodyOf(const std::string& answer) {
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// A header's value (name matched without regard to case), or "".
inline std::string HeaderOf(const std::string& answer, std::string name) {
  std::string lower = answer;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  size_t start = at + 3 + name.size();
  size_t end = answer.find("\r\n", start);
  std::string value = answer.substr(start, end - start);
  return value.substr(value.find_first_not_of(' '));
}

}  // namespace test_support
