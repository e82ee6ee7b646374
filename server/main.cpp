// veinstrike-server: see README.md next to this file, and API.md for the routes.
#include <sched.h>
#include <signal.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "access_log.h"
#include "http_server.h"
#include "open_ranks.h"
#include "open_store.h"
#include "options.h"
#include "routes.h"

using namespace vs_server;

namespace {

// The CPUs this process may run on (taskset narrows them), from two (one runs a route while
// the other stays free) to four.
int DefaultIoThreads() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 2;
  return std::clamp(CPU_COUNT(&cpus), 2, 4);
}

std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// Every second, the ranks follow what veinstrike-admin changed in the store.
class BoardFollower {
 public:
  explicit BoardFollower(Stats& stats) : thread_([this, &stats] { Run(stats); }) {}
  ~BoardFollower() { Stop(); }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    woken_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(Stats& stats) {
    std::unique_lock lock(mutex_);
    while (!woken_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
      lock.unlock();
      stats.Follow();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::thread thread_;
};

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

  AccessLog log;
  if (!log.Open(options.log, error)) return Fail(error);

  // Signals go to this thread's sigwait, never to a worker in the middle of a transaction;
  // SIGHUP (what logrotate sends) reopens the log instead of ending the process.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  {
    ServerKeys keys;
    std::unique_ptr<Store> store = OpenStore(options, keys, error);
    if (!store) return Fail(error);
    auto shared = OpenRanks(options, *store, error);
    if (!shared) return Fail(error);
    Accounts accounts(*store, keys, options.token_ttl);
    ScoreCeiling ceiling;
    const bool judged = options.score_ceiling != "off";
    if (options.score_ceiling.empty() ? !ceiling.Parse(ShippedScoreCeiling(), error)
                                      : judged && !ceiling.Load(options.score_ceiling, error))
      return Fail("--score-ceiling: " + error);
    Stats stats(*store, *shared->board, judged ? &ceiling : nullptr);
    Saves saves(*store);
    Transfers transfers(*store, keys, options.transfer_code_ttl);
    Health health(*store, options.data_dir, options.min_free_disk_mib << 20);
    if (!stats.Load()) return Fail("cannot load the leaderboard from the store");
    CorsPolicy cors{options.allow_origins};
    Backend backend{accounts, stats, saves, transfers, health, shared->limit, cors};
    Router router(backend);

    HttpServerConfig config;
    config.host = options.host;
    config.port = options.port;
    config.reuse_port = options.reuse_port;
    config.tls_cert = options.tls_cert;
    config.tls_key = options.tls_key;
    config.io_threads = options.io_threads > 0 ? options.io_threads : DefaultIoThreads();
    config.workers = options.threads;
    config.limits.body_bytes = kMaxSaveBytes + 4096;
    config.limits.header_timeout = Millis(options.header_timeout);
    config.limits.request_timeout = Millis(options.request_timeout);
    config.limits.idle_timeout = Millis(options.idle_timeout);
    config.limits.max_connections = static_cast<size_t>(options.max_connections);
    config.proxies = options.proxies;
    config.handler = [&router](const HttpRequest& req, HttpResponse& res) {
      router.Handle(req, res);
    };
    config.on_refusal = [&cors](const HttpRequest& req, HttpResponse& res) {
      AddCorsHeaders(cors, req, res);
    };
    config.log = &log;
    config.metrics_host = options.metrics_host;
    config.metrics_port = options.metrics_port;
    std::unique_ptr<HttpServer> server = HttpServer::Start(std::move(config), error);
    if (!server) return Fail(error);
    std::printf("listening on %s:%d\n", options.host.c_str(), server->port());
    if (server->metrics_port() >= 0)
      std::printf("metrics on %s:%d\n", options.metrics_host.c_str(), server->metrics_port());
    std::fflush(stdout);

    BoardFollower follower(stats);
    for (int signal_number = 0; sigwait(&signals, &signal_number) == 0;) {
      if (signal_number != SIGHUP) break;
      if (!log.Reopen(error)) std::fprintf(stderr, "veinstrike-server: %s\n", error.c_str());
    }
    follower.Stop();
    // Answers what was read whole; the handlers have all returned before the store closes.
    server->Stop();
  }  // the store closes here (SQLite folds its WAL back into the database file)
  return 0;
}
