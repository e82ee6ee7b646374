// A throwaway redis-server for tests: a free loopback port, a temporary directory, nothing saved
// to disk, stopped by its pid.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Finds redis-server on PATH, forks it with its files in a fresh temporary directory, and polls it
// with PING until it answers. The constructor does all of this and reports failure only through
// running(), so callers check that before using url(). The object owns both the child and the
// directory: Stop() ends the child, and the destructor then removes the directory.
class RedisProcess {
 public:
  // nullptr when redis-server can run here, otherwise why not (tests skip with it).
  static const char* Missing() {
    return Binary().empty() ? "redis-server not found: install redis-server (scripts/install-deps)"
                            : nullptr;
  }

  // `port` 0 picks a free one; a given port lets a test restart Redis where a client expects it.
  explicit RedisProcess(int port = 0) {
    std::string binary = Binary();
    if (binary.empty()) return;
    char pattern[] = "/tmp/vs_redis_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so `pattern` has to be a writable array.
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // A few tries: another program may take the free port between our probe and the bind.
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
      // A given port is tried again on each attempt, while 0 probes for a new one every time.
      port_ = port > 0 ? port : FreePort();
      if (port_ <= 0) continue;
      std::vector<std::string> args = {binary,
                                       "--port",
                                       std::to_string(port_),
                                       "--bind",
                                       "127.0.0.1",
                                       "--save",
                                       "",
                                       "--appendonly",
                                       "no",
                                       "--dir",
                                       dir_.string(),
                                       "--logfile",
                                       (dir_ / "redis.log").string()};
      pid_ = fork();
      if (pid_ == 0) {
        std::vector<char*> argv;
        // The pointers borrow from `args`, which stays alive until execv replaces the process
        // image.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
      }
      // After a timeout the child may still be alive, so it is ended before the next attempt
      // overwrites pid_.
      if (!WaitForPong()) Stop();
    }
  }
  ~RedisProcess() {
    // The server goes first, since its log lies in the directory removed next.
    Stop();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  bool running() const { return pid_ > 0 && up_; }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  // Can be called repeatedly: pid_ becomes -1 once the child is reaped. port_ is kept, so port()
  // can still be handed to a successor.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    up_ = false;
  }

 private:
  static std::string Binary() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // With "/a:/b", start goes 0, 3, 6 and the loop ends because 6 exceeds the size, 5.
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(start, end - start) + "/redis-server";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return "";
  }

  static int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    // sin_port is still 0, so the kernel picks the port and getsockname reads it back.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    close(s);
    return port;
  }

  bool WaitForPong() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // WNOHANG returns 0 while the child runs; an exited one is reaped here, and clearing pid_
      // keeps Stop() from signalling it.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;  // it exited: the port was taken, or it could not start
        return false;
      }
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // At most 15 bytes are read, so the last stays zero and ends the string.
      char reply[16] = {};
      bool pong = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  write(s, "PING\r\n", 6) == 6 && read(s, reply, sizeof reply - 1) > 0 &&
                  std::string(reply).rfind("+PONG", 0) == 0;
      close(s);
      if (pong) return up_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool up_ = false;
};

}  // namespace test_support
