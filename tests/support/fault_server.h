// A loopback HTTP server that answers badly on purpose, for the online client's tests: each path
// is one fault (a huge announced length, an endless body, a slow drip, a flood of headers, HTML,
// a redirect to itself, bytes that are not HTTP, a connection closed without a word). "/ok"
// answers properly, so a test can see that the client still works after the fault. Made with a
// fault's path, the server answers every other path with that fault: a whole game can then be
// pointed at it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class FaultServer {
 public:
  explicit FaultServer(std::string every_path = "") : every_path_(std::move(every_path)) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len);
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listen_fd_, 16);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~FaultServer() {
    stopping_ = true;
    shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : connections_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : handlers_) t.join();
    close(listen_fd_);
  }
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Requests read so far, as "METHOD /path".
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Accept() {
    while (!stopping_) {
      int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      connections_.push_back(fd);
      handlers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  // Reads one request's head and body; its request line, or "" when the peer is gone.
  std::string ReadRequest(int fd) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (recv(fd, &c, 1, 0) != 1) return "";
      head += c;
    }
    size_t at = head.find("Content-Length: ");
    size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    for (size_t i = 0; i < length; i++) {
      if (recv(fd, &c, 1, 0) != 1) return "";
    }
    return head.substr(0, head.find(" HTTP/"));
  }

  bool Write(int fd, const std::string& text) {
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
  }
  // Writes one byte at a time, `gap` apart, until the peer goes or `text` ends.
  bool Drip(int fd, const std::string& text, std::chrono::milliseconds gap) {
    for (char c : text) {
      if (stopping_ || !Write(fd, std::string(1, c))) return false;
      std::this_thread::sleep_for(gap);
    }
    return true;
  }
  void Flood(int fd, const std::string& unit) {
    while (!stopping_ && Write(fd, unit)) {
    }
  }

  void Serve(int fd) {
    using namespace std::chrono_literals;
    for (;;) {
      std::string line = ReadRequest(fd);
      if (line.empty()) break;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(line);
      }
      std::string path = line.substr(line.find(' ') + 1);
      if (!every_path_.empty() && path != "/ok") path = every_path_;
      if (path == "/ok") {
        if (!Write(fd,
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                   "Content-Length: 11\r\n\r\n{\"ok\":true}"))
          break;
        continue;  // kept alive, as a real server keeps it
      }
      if (path == "/huge-claim") {
        Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
        Flood(fd, std::string(65536, 'x'));
      } else if (path == "/endless") {
        Write(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        Flood(fd, std::string(65536, 'x'));
      } else if (path == "/endless-chunks") {
        Write(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        Flood(fd, "10000\r\n" + std::string(65536, 'x') + "\r\n");
      } else if (path == "/drip") {
        Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        Drip(fd, std::string(1000, 'x'), 20ms);
      } else if (path == "/drip-headers") {
        Drip(fd, "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(1000, 'x'), 20ms);
      } else if (path == "/header-flood") {
        Write(fd, "HTTP/1.1 200 OK\r\n");
        Flood(fd, "X-Flood: " + std::string(4000, 'x') + "\r\n");
      } else if (path == "/html") {
        std::string page = "<!doctype html><html><body>Welcome to the hotel wifi</body></html>";
        Write(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                      std::to_string(page.size()) + "\r\n\r\n" + page);
        continue;
      } else if (path == "/redirect") {
        Write(fd, "HTTP/1.1 302 Found\r\nLocation: /redirect\r\nContent-Length: 0\r\n\r\n");
        continue;
      } else if (path == "/garbage") {
        static constexpr char kGarbage[] = "\x16\x03\x01\x00\xff garbage\r\n\r\n";
        Write(fd, std::string(kGarbage, sizeof kGarbage - 1));  // a NUL among the bytes
      }
      break;  // "/close" and every fault above end the connection
    }
    {
      std::lock_guard lock(mutex_);
      std::erase(connections_, fd);
    }
    close(fd);
  }

  const std::string every_path_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> handlers_;
  std::vector<std::string> seen_;
};

}  // namespace test_support
