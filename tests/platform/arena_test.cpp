// The scene's arena: every allocation aligned for its type and apart from every other, in
// creation order within a block, objects larger than a block included; destructors run through
// ArenaPtr.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/arena.h"

namespace {

template <size_t Size, size_t Align>
struct alignas(Align) Blob {
  std::array<unsigned char, Size> bytes{};
};

struct Counted {
  explicit Counted(int& alive) : alive_(alive) { alive_++; }
  ~Counted() { alive_--; }
  int& alive_;
};

struct Span {
  uintptr_t begin, end;
};

// Builds a T in the arena and records the bytes it covers. The Span is returned by value, so it
// stays usable after a later push_back reallocates the vector.
template <class T>
Span Place(Arena& arena, std::vector<Span>& taken) {
  T* p = arena.New<T>();
  auto at = reinterpret_cast<uintptr_t>(p);
  EXPECT_EQ(at % alignof(T), 0u) << "size " << sizeof(T) << " align " << alignof(T);
  taken.push_back({at, at + sizeof(T)});
  return taken.back();
}

TEST(ArenaTest, AllocationsAreAlignedAndNeverOverlap) {
  Arena arena;
  std::vector<Span> taken;
  for (int round = 0; round < 2000; round++) {
    Place<Blob<1, 1>>(arena, taken);
    Place<Blob<24, 8>>(arena, taken);
    Place<Blob<48, 16>>(arena, taken);
    Place<Blob<64, 64>>(arena, taken);
    Place<Blob<200, 8>>(arena, taken);
  }
  Span big = Place<Blob<600 * 1024, 16>>(arena, taken);  // larger than a block
  Span after = Place<Blob<24, 8>>(arena, taken);
  // Either side is accepted, because separate blocks have no fixed address order.
  EXPECT_TRUE(after.begin >= big.end || after.end <= big.begin);
  std::sort(taken.begin(), taken.end(), [](Span a, Span b) { return a.begin < b.begin; });
  // Once sorted by start, checking neighbours covers every pair: if each span ends by the next
  // one's start, no two further apart can meet.
  for (size_t i = 1; i < taken.size(); i++) EXPECT_LE(taken[i - 1].end, taken[i].begin);
}

TEST(ArenaTest, ConsecutiveSmallAllocationsFollowEachOther) {
  Arena arena;
  auto* a = arena.New<Blob<40, 8>>();
  auto* b = arena.New<Blob<40, 8>>();
  // 40 is a multiple of the alignment 8, so no padding is due and the second object starts exactly
  // 40 bytes on.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(a) + 40);
}

TEST(ArenaTest, ArenaPtrRunsTheDestructor) {
  Arena arena;
  // Declared outside the inner scope because each Counted holds a reference to it and its
  // destructor still writes through that.
  int alive = 0;
  {
    ArenaPtr<Counted> one(arena.New<Counted>(alive));
    ArenaPtr<Counted> two(arena.New<Counted>(alive));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
