// veinstrike-server: see README.md next to this file, and API.md for the routes.
#include <httplib.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "open_ranks.h"
#include "open_store.h"
#include "options.h"
#include "routes.h"

using namespace vs_server;

namespace {

// httplib's default sets SO_REUSEPORT alone, which lets a second server start on a port that is
// taken and quietly share it. Only --reuse-port asks for that; a restart still rebinds at once.
void Own_port_options(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The kernel spreads new connections across every process bound this way.
void Shared_port_options(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "veinstrike-server: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!Parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "veinstrike-server: %s\n\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (sodium_init() < 0) return Fail("libsodium failed to start");

  std::error_code ec;
  std::filesystem::create_directories(options.Data_dir, ec);
  if (ec) return Fail("cannot create data directory " + options.Data_dir + ": " + ec.message());
  std::string key_path =
      options.Key_file.empty() ? options.Data_dir + "/server.key" : options.Key_file;
  Key master{};
  if (!Load_or_create_key(key_path, master, error)) return Fail(error);
  Server_keys keys = Derive_keys(master);
  sodium_memzero(master.data(), master.size());

  Request_log log;
  if (options.Log != "-") {
    log.Out = std::fopen(options.Log.c_str(), "a");
    if (log.Out == nullptr) return Fail("cannot open log file " + options.Log);
  }

  // Signals go to one waiting thread, never to a worker in the middle of a transaction.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int exit_code = 0;
  {
    std::unique_ptr<Store> store = Open_store(options, error);
    if (!store) return Fail(error);
    auto shared = Open_ranks(options, *store, error);
    if (!shared) return Fail(error);
    Accounts accounts(*store, keys, options.Token_ttl);
    Stats stats(*store, *shared->Board);
    Saves saves(*store);
    if (!stats.Load()) return Fail("cannot load the leaderboard from the store");
    Cors_policy cors{options.Allow_origins};
    Backend backend{*store, accounts, stats, saves, *shared->Board, shared->Limit, log, cors};

    int threads = options.Threads > 0
                      ? options.Threads
                      : std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    httplib::Server server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    // An idle keep-alive connection holds its worker until this runs out, and so delays a
    // stop by as much; the game talks once a minute, so a short wait loses nothing.
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(10);
    server.set_write_timeout(10);
    server.set_payload_max_length(kMaxSaveBytes + 4096);
    Install_routes(server, backend);
    // httplib listens with a backlog of 5, so a burst of clients connecting at once overflows it
    // and each dropped one waits for a TCP retransmit; listening again raises the backlog.
    int listen_socket = -1;
    const bool shared_port = options.Reuse_port;
    server.set_socket_options([&listen_socket, shared_port](socket_t socket) {
      (shared_port ? Shared_port_options : Own_port_options)(socket);
      listen_socket = socket;
    });

    int port = options.Port;
    if (port == 0) {
      port = server.bind_to_any_port(options.Host);
      if (port < 0) return Fail("cannot bind " + options.Host);
    } else if (!server.bind_to_port(options.Host, port)) {
      return Fail("cannot bind " + options.Host + ":" + std::to_string(port));
    }
    if (listen_socket >= 0) listen(listen_socket, SOMAXCONN);
    std::printf("listening on %s:%d\n", options.Host.c_str(), port);
    std::fflush(stdout);

    std::atomic<bool> done{false};
    std::thread stopper([&] {
      int signal_number = 0;
      sigwait(&stop_signals, &signal_number);
      // stop() is a no-op until the accept loop has started; keep asking until it ends.
      while (!done) {
        server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    // Returns once stopped, after the workers have finished the requests they hold.
    if (!server.listen_after_bind()) exit_code = 1;
    done = true;
    kill(getpid(), SIGTERM);  // wakes the stopper if the loop ended for another reason
    stopper.join();
  }  // the store closes here (SQLite folds its WAL back into the database file)
  if (log.Out != stderr) std::fclose(log.Out);
  return exit_code;
}
