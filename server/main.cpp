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
#include <mutex>
#include <thread>

#include "open_ranks.h"
#include "open_store.h"
#include "options.h"
#include "routes.h"

using namespace vs_server;

namespace {

// httplib's default sets SO_REUSEPORT alone, which lets a second server start on a port that is
// taken and quietly share it. Only --reuse-port asks for that; a restart still rebinds at once.
void OwnPortOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The kernel spreads new connections across every process bound this way.
void SharedPortOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
}

struct RequestLog {
  std::FILE* out = stderr;
  std::mutex mutex;
};

thread_local std::chrono::steady_clock::time_point request_started;

HttpRequest FromHttplib(const httplib::Request& in) {
  HttpRequest req;
  req.method = in.method;
  req.path = in.path;
  size_t query = in.target.find('?');
  if (query != std::string::npos) req.query = in.target.substr(query + 1);
  for (const auto& [name, value] : in.headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    req.headers.emplace_back(std::move(lower), value);
  }
  req.body = in.body;
  req.client_address = in.remote_addr;
  return req;
}

void ToHttplib(const HttpResponse& out, httplib::Response& res) {
  res.status = out.status;
  for (const auto& [name, value] : out.headers) res.set_header(name, value);
  if (!out.body.empty() || !out.content_type.empty()) res.set_content(out.body, out.content_type);
}

// Serves the router through cpp-httplib: one catch-all per method, so the router decides
// between 404 and 405 itself, and httplib's own refusals in the router's JSON form.
void Serve(httplib::Server& server, const Router& router, RequestLog& log) {
  auto dispatch = [&router](const httplib::Request& in, httplib::Response& res) {
    request_started = std::chrono::steady_clock::now();
    HttpResponse out;
    router.Handle(FromHttplib(in), out);
    ToHttplib(out, res);
  };
  const char* any = R"(/.*)";
  server.Get(any, dispatch);
  server.Post(any, dispatch);
  server.Put(any, dispatch);
  server.Delete(any, dispatch);
  server.Patch(any, dispatch);
  server.Options(any, dispatch);
  // Answers that already have a body are the router's own.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [&router](const httplib::Request& in, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        HttpResponse out;
        router.Refuse(FromHttplib(in), out, res.status);
        ToHttplib(out, res);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // The path only: query strings never reach the log, nor do bodies or headers.
  server.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
    // A request httplib refused before routing has no start time: logged as 0.
    auto micros = request_started == std::chrono::steady_clock::time_point{}
                      ? 0
                      : std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - request_started)
                            .count();
    request_started = {};
    std::lock_guard lock(log.mutex);
    std::fprintf(log.out, "%s %s %d %zu %lld\n", req.method.c_str(), req.path.c_str(), res.status,
                 res.body.size(), static_cast<long long>(micros));
    std::fflush(log.out);
  });
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "veinstrike-server: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "veinstrike-server: %s\n\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (sodium_init() < 0) return Fail("libsodium failed to start");

  std::error_code ec;
  std::filesystem::create_directories(options.data_dir, ec);
  if (ec) return Fail("cannot create data directory " + options.data_dir + ": " + ec.message());
  std::string key_path =
      options.key_file.empty() ? options.data_dir + "/server.key" : options.key_file;
  Key master{};
  if (!LoadOrCreateKey(key_path, master, error)) return Fail(error);
  ServerKeys keys = DeriveKeys(master);
  sodium_memzero(master.data(), master.size());

  RequestLog log;
  if (options.log != "-") {
    log.out = std::fopen(options.log.c_str(), "a");
    if (log.out == nullptr) return Fail("cannot open log file " + options.log);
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
    std::unique_ptr<Store> store = OpenStore(options, error);
    if (!store) return Fail(error);
    auto shared = OpenRanks(options, *store, error);
    if (!shared) return Fail(error);
    Accounts accounts(*store, keys, options.token_ttl);
    ScoreCeiling ceiling;
    if (!options.score_ceiling.empty() && !ceiling.Load(options.score_ceiling, error))
      return Fail("--score-ceiling: " + error);
    Stats stats(*store, *shared->board, options.score_ceiling.empty() ? nullptr : &ceiling);
    Saves saves(*store);
    Health health(*store);
    if (!stats.Load()) return Fail("cannot load the leaderboard from the store");
    CorsPolicy cors{options.allow_origins};
    Backend backend{accounts, stats, saves, health, shared->limit, cors};
    Router router(backend);

    int threads = options.threads > 0
                      ? options.threads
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
    Serve(server, router, log);
    // httplib listens with a backlog of 5, so a burst of clients connecting at once overflows it
    // and each dropped one waits for a TCP retransmit; listening again raises the backlog.
    int listen_socket = -1;
    const bool shared_port = options.reuse_port;
    server.set_socket_options([&listen_socket, shared_port](socket_t socket) {
      (shared_port ? SharedPortOptions : OwnPortOptions)(socket);
      listen_socket = socket;
    });

    int port = options.port;
    if (port == 0) {
      port = server.bind_to_any_port(options.host);
      if (port < 0) return Fail("cannot bind " + options.host);
    } else if (!server.bind_to_port(options.host, port)) {
      return Fail("cannot bind " + options.host + ":" + std::to_string(port));
    }
    if (listen_socket >= 0) listen(listen_socket, SOMAXCONN);
    std::printf("listening on %s:%d\n", options.host.c_str(), port);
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
  if (log.out != stderr) std::fclose(log.out);
  return exit_code;
}
