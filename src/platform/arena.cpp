/*
 * Hands out memory by moving next_ through the newest block, and frees whole blocks on destruction
 * without running any object's destructor.
 */
#include "platform/arena.h"

#include <algorithm>
#include <cstdint>

Arena::~Arena() {
  for (void* block : blocks_) ::operator delete(block, kBlockAlign);
}

void* Arena::Allocate(size_t size, size_t align) {
  auto at = reinterpret_cast<uintptr_t>(next_);
  // Rounds up to a multiple of align, a power of two: 13 with align 8 gives 16.
  auto aligned = (at + align - 1) & ~uintptr_t(align - 1);
  if (!next_ || aligned + size > reinterpret_cast<uintptr_t>(end_)) {
    size_t block = std::max(kBlockSize, size);
    blocks_.push_back(::operator new(block, kBlockAlign));
    next_ = static_cast<std::byte*>(blocks_.back());
    end_ = next_ + block;
    aligned = reinterpret_cast<uintptr_t>(next_);
  }
  next_ = reinterpret_cast<std::byte*>(aligned + size);
  return reinterpret_cast<void*>(aligned);
}
