#include "platform/quit_signal.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace quit_signal {
namespace {

std::atomic<bool> g_received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnSignal(int) { g_received.store(true, std::memory_order_relaxed); }

}  // namespace

void Install() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a blocking read of commands returns, so the headless runner stops waiting.
  sa.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

bool Received() { return g_received.load(std::memory_order_relaxed); }

}  // namespace quit_signal
