// Bump allocation for the objects and components of one scene. They are made only while the
// scene is built and live as long as it, so nothing is freed one by one; taking them in creation
// order keeps what is built together (an ore block, its collider, its column) side by side in
// memory, with no allocator bookkeeping between them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  template <class T, class... Args>
  T* New(Args&&... args) {
    return new (Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

 private:
  static constexpr size_t kBlockSize = 256 * 1024;
  static constexpr std::align_val_t kBlockAlign{64};

  void* Allocate(size_t size, size_t align);

  std::vector<void*> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

// Ends the life of something made in an arena; the memory stays with the arena.
struct ArenaDelete {
  template <class T>
  void operator()(T* p) const {
    p->~T();
  }
};
template <class T>
using ArenaPtr = std::unique_ptr<T, ArenaDelete>;
