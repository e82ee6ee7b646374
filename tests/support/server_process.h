// Our game server as a real process for tests: started on a free loopback port with a data
// directory of the test's, stopped by its pid (SIGTERM, as an operator stops it).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    const bool metrics = std::find(flags.begin(), flags.end(), "--metrics-port") != flags.end();
    ReadPorts(metrics ? 2 : 1);
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return port_ > 0 && pid_ > 0; }
  int port() const { return port_; }
  // With --metrics-port: the metrics endpoint's port, from the second line.
  int metrics_port() const { return metrics_port_; }
  pid_t pid() const { return pid_; }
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

  // SIGTERM, then SIGKILL if it has not exited within `limit`: its exit code after SIGTERM, or -1
  // when it had to be killed (or was not running).
  int StopWithin(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      usleep(10'000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // The server's first line names its address, "... 127.0.0.1:PORT", and with --metrics-port
  // the second one the metrics endpoint's.
  void ReadPorts(int lines) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::count(output_.begin(), output_.end(), '\n') < lines &&
           std::chrono::steady_clock::now() < until) {
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return;
      output_.append(buf, size_t(n));
    }
    auto port_of = [this](size_t line_start) {
      std::string line = output_.substr(line_start, output_.find('\n', line_start) - line_start);
      size_t colon = line.rfind(':');
      return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    };
    port_ = port_of(0);
    size_t second = output_.find('\n');
    if (lines > 1 && second != std::string::npos) metrics_port_ = port_of(second + 1);
  }

  pid_t pid_ = -1;
  int from_ = -1;
  int port_ = 0;
  int metrics_port_ = -1;
  std::string output_;
};

}  // namespace test_support
