// veinstrike-minimal-server: the server's own HTTP transport answering every request with one
// fixed JSON, no routes, services or store. scripts/capacity measures it beside the real server
// on the same core: what the transport alone allows.
#include <signal.h>

#include <cstdio>
#include <string>

#include "http_server.h"

int main(int argc, char** argv) {
  vs_server::HttpServerConfig config;
  config.workers = 32;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--port")
      config.port = std::stoi(argv[i + 1]);
    else if (flag == "--threads")
      config.workers = std::stoi(argv[i + 1]);
    else if (flag == "--io-threads")
      config.io_threads = std::stoi(argv[i + 1]);
    else
      return std::fprintf(stderr,
                          "usage: veinstrike-minimal-server --port P [--threads N] "
                          "[--io-threads N]\n"),
             2;
  }
  config.handler = [](const vs_server::HttpRequest&, vs_server::HttpResponse& res) {
    res.body = R"({"ok":true})";
  };
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::string error;
  auto server = vs_server::HttpServer::Start(std::move(config), error);
  if (!server) return std::fprintf(stderr, "veinstrike-minimal-server: %s\n", error.c_str()), 1;
  std::printf("listening on 127.0.0.1:%d\n", server->port());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&signals, &signal_number);
  server->Stop();
  return 0;
}
