// The bench binary's one replacement of the global operator new, counting while asked to.
// Every definition is weak: a benchmark file that still carries its own copy of this counter
// (with the same two functions) wins as a whole, and the binary links either way with exactly
// one counter in use.
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#define VS_WEAK __attribute__((weak))

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_allocations{0};

void* CountedAlloc(std::size_t size) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  return std::malloc(size ? size : 1);
}
}  // namespace

VS_WEAK void StartCountingAllocations() {
  g_allocations = 0;
  g_counting = true;
}
VS_WEAK int64_t StopCountingAllocations() {
  g_counting = false;
  return g_allocations;
}

VS_WEAK void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
VS_WEAK void* operator new[](std::size_t size) { return operator new(size); }
VS_WEAK void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
VS_WEAK void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
VS_WEAK void operator delete(void* p) noexcept { std::free(p); }
VS_WEAK void operator delete[](void* p) noexcept { std::free(p); }
VS_WEAK void operator delete(void* p, std::size_t) noexcept { std::free(p); }
VS_WEAK void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
VS_WEAK void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
VS_WEAK void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
