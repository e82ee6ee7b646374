// The packing of a gold box cell as its boxes show it, for the mode's tests.
#pragma once

#include <array>

#include "modes/goldbox_manager.h"

namespace goldbox_test {

// The squares each placed box of a cell covers, rebuilt from the boxes themselves (their anchor
// and size), not from the cell's own bookkeeping.
struct Packing {
  std::array<int, 3> count{};  // by size - 1
  int covered = 0;
  bool overlap = false;
  bool outside = false;
};

inline Packing PackingOf(const GoldBox_Grid& cell) {
  Packing p;
  std::array<std::array<int, 10>, 10> seen{};
  for (const GoldBox_Grid::Box_inform& pool : cell.Box_list) {
    for (const GoldBox* box : pool.Spawned_list) {
      if (!box->gameObject()->activeSelf()) continue;
      p.count[size_t(box->Size - 1)]++;
      Vec3 at = box->transform().localPosition();
      int i0 = int(at.x), j0 = int(at.z);
      for (int i = i0; i < i0 + box->Size; i++) {
        for (int j = j0; j < j0 + box->Size; j++) {
          if (i < 0 || j < 0 || i > 9 || j > 9) {
            p.outside = true;
            continue;
          }
          p.overlap |= seen[size_t(i)][size_t(j)]++ > 0;
          p.covered++;
        }
      }
    }
  }
  return p;
}

}  // namespace goldbox_test
