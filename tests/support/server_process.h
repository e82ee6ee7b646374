// Our game server as a real process for tests: started on a free loopback port with a data
// directory of the test's, stopped by its pid (SIGTERM, as an operator stops it).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class ServerProcess {
 public:
  // `port` 0 lets the server pick a free one; extra flags follow the required ones.
  ServerProcess(const std::filesystem::path& binary, const std::filesystem::path& data_dir,
                int port = 0, const std::vector<std::string>& flags = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> args = {binary.string(),
                                     "--data-dir",
                                     data_dir.string(),
                                     "--port",
                                     std::to_string(port),
                                     "--log",
                                     (data_dir / "requests.log").string()};
    args.insert(args.end(), flags.begin(), flags.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    from_ = out[0];
    ReadPort();
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return port_ > 0 && pid_ > 0; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& output() const { return output_; }

  // SIGTERM and wait: the server's clean shutdown. Its exit code (0 for a clean stop), or -1 when
  // it was not running or died of a signal.
  int Stop() {
    int status = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (from_ >= 0) close(from_);
    from_ = -1;
    return status;
  }

 private:
  // The server's first line names its address: "... 127.0.0.1:PORT".
  void ReadPort() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return;
      output_.append(buf, size_t(n));
    }
    std::string line = output_.substr(0, output_.find('\n'));
    size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }

  pid_t pid_ = -1;
  int from_ = -1;
  int port_ = 0;
  std::string output_;
};

}  // namespace test_support
