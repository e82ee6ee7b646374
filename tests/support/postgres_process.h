// A PostgreSQL server for tests: a cluster made by initdb in a temporary directory (trust for
// loopback, nothing else listens), started on a free 127.0.0.1 port with its socket in that
// directory, stopped by its pid (SIGINT: a fast shutdown) and removed with the directory.
// PostgreSQL refuses to run as root; as root, initdb and postgres run as the `postgres` user
// (made by Debian's postgresql package) or else `nobody`.
//
// Under ctest one cluster serves the whole run: the PostgresCluster fixture starts it (the
// vs_test_postgres tool) and names its directory in VS_TEST_POSTGRES, and every test process
// attaches to it and makes databases of its own there.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pqxx/pqxx>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class PostgresProcess {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  // Null when a server can be started here, else why not (the test skips with it).
  static const char* Missing() {
    std::string bin = kBin;
    if (access((bin + "/initdb").c_str(), X_OK) != 0)
      return "initdb not found in /usr/lib/postgresql/15/bin: install postgresql-15 "
             "(scripts/install-deps)";
    if (access((bin + "/postgres").c_str(), X_OK) != 0)
      return "postgres not found in /usr/lib/postgresql/15/bin: install postgresql-15 "
             "(scripts/install-deps)";
    if (geteuid() == 0 && RunAs() == nullptr)
      return "running as root and there is no user postgres or nobody to run PostgreSQL as";
    return nullptr;
  }

  // A cluster of its own. `detached`: it outlives this process (the fixture's), else it ends
  // with the thread that made it.
  explicit PostgresProcess(bool detached = false) : detached_(detached) {
    if (Missing() != nullptr) {
      error_ = Missing();
      return;
    }
    if (!MakeDir() || !Init()) return;
    // A free port can be taken by someone else before postgres binds it: try another.
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) Start();
  }
  // The fixture's cluster, recorded in `fixture_dir`; it stays running when this goes.
  struct Attach {
    std::string fixture_dir;
  };
  explicit PostgresProcess(const Attach& attach) {
    std::istringstream port(Read(attach.fixture_dir + "/port"));
    if (!(port >> port_) || port_ <= 0) {
      port_ = 0;
      error_ = "the PostgresCluster fixture left no server in " + attach.fixture_dir +
               " (its test says why)";
    }
  }
  ~PostgresProcess() {
    Stop();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  // Leaves the cluster running and its directory in place (the fixture stops them later).
  void Release() {
    pid_ = -1;
    dir_.clear();
  }
  const std::string& dir() const { return dir_; }
  PostgresProcess(const PostgresProcess&) = delete;
  PostgresProcess& operator=(const PostgresProcess&) = delete;

  bool running() const { return port_ > 0 && (pid_ > 0 || dir_.empty()); }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Why it is not running: the step that failed and its output.
  const std::string& error() const { return error_; }
  std::string url(const std::string& database = "postgres") const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }

  // An empty database for the calling test, named from `prefix` (letters, digits and _) and
  // made unique among the processes sharing the server; empty, with the reason, on failure.
  std::string NewDatabase(const std::string& prefix, std::string& error) {
    static int made = 0;
    std::string name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    return CreateDatabase(name, error) ? name : std::string();
  }

  // An empty database of that name (letters, digits and _), dropped first if it exists.
  bool CreateDatabase(const std::string& name, std::string& error) {
    try {
      pqxx::connection admin(url());
      pqxx::nontransaction t(admin);
      t.exec0("DROP DATABASE IF EXISTS " + t.quote_name(name));
      t.exec0("CREATE DATABASE " + t.quote_name(name));
      return true;
    } catch (const std::exception& e) {
      error = std::string("cannot create database ") + name + ": " + e.what();
      return false;
    }
  }

  // Fast shutdown: open sessions are ended, committed work is kept.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    if (!WaitExit(std::chrono::seconds(30))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  bool MakeDir() {
    // /tmp as root: every user can reach it, and nobody must reach this directory.
    std::string base = geteuid() == 0 ? "/tmp" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/vs_pg_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      error_ = "cannot make a temporary directory in " + base;
      return false;
    }
    dir_ = pattern;
    if (geteuid() == 0) {
      const passwd* user = RunAs();
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      if (chown(dir_.c_str(), uid_, gid_) != 0) {
        error_ = "cannot give " + dir_ + " to " + user->pw_name;
        return false;
      }
    }
    return true;
  }

  bool Init() {
    pid_t pid =
        Spawn({std::string(kBin) + "/initdb", "-D", dir_ + "/data", "-U", "postgres",
               "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
              dir_ + "/initdb.log");
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error_ = "initdb failed: " + Read(dir_ + "/initdb.log");
      return false;
    }
    return true;
  }

  void Start() {
    int port = FreePort();
    std::filesystem::remove(dir_ + "/postgres.log");
    pid_ = Spawn({std::string(kBin) + "/postgres", "-D", dir_ + "/data", "-c",
                  "listen_addresses=127.0.0.1", "-p", std::to_string(port), "-k", dir_},
                 dir_ + "/postgres.log");
    if (pid_ <= 0) {
      error_ = "cannot start postgres";
      return;
    }
    // postmaster.pid's eighth line turns to "ready" once it accepts connections.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "postgres stopped: " + Read(dir_ + "/postgres.log");
        return;
      }
      std::istringstream lines(Read(dir_ + "/data/postmaster.pid"));
      std::string line;
      for (int i = 0; i < 8 && std::getline(lines, line); ++i) {
      }
      if (line.rfind("ready", 0) == 0) {
        port_ = port;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "postgres did not get ready: " + Read(dir_ + "/postgres.log");
    Stop();
  }

  // Runs `args` with its output to `log`, as nobody when we are root. The child asks for
  // SIGQUIT (postgres' immediate stop) when the thread that started it ends, so a test binary
  // that dies leaves no server behind: start it from the main thread.
  pid_t Spawn(std::vector<std::string> args, const std::string& log) {
    // Everything the child needs is made before fork: it may not allocate.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    bool unprivileged = geteuid() == 0;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || (unprivileged && fchown(out, uid_, gid_) != 0)) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(out);
    if (unprivileged && (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0))
      _exit(126);
    if (detached_) {
      setsid();  // out of the fixture's process group, which ends when its test does
      int none = open("/dev/null", O_RDONLY);
      dup2(none, STDIN_FILENO);
    } else {
      prctl(PR_SET_PDEATHSIG, SIGQUIT);
      if (getppid() != parent) _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }

  bool WaitExit(std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The unprivileged user PostgreSQL runs as when we are root.
  static const passwd* RunAs() {
    const passwd* user = getpwnam("postgres");
    return user != nullptr ? user : getpwnam("nobody");
  }

  static int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    close(s);
    return port;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool detached_ = false;
  std::string dir_;
  std::string error_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The fixture's server under ctest; otherwise one for the whole test binary, started by the
// first test that asks and stopped when the binary exits. Each test makes its own databases.
inline PostgresProcess& SharedPostgres() {
  static std::unique_ptr<PostgresProcess> server = [] {
    const char* fixture = std::getenv("VS_TEST_POSTGRES");
    return fixture ? std::make_unique<PostgresProcess>(PostgresProcess::Attach{fixture})
                   : std::make_unique<PostgresProcess>();
  }();
  return *server;
}

}  // namespace test_support
