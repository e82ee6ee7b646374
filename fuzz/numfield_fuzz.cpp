// The "Grid_Numfield" text: every cell read is a tiling number, and the table written back in
// the same format reads back whole as the same table.
#include "fuzz_check.h"
#include "world/mine_manager.h"

namespace {

using Table = std::array<std::array<int, 16>, 16>;

// Line l holds the column entries table[0..15][l], comma-separated.
std::string Write(const Table& table) {
  std::string text;
  for (size_t l = 0; l < 16; l++) {
    for (size_t f = 0; f < 16; f++) text += std::to_string(table[f][l]) + (f < 15 ? "," : "\n");
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Table table{};
  Mine_manager::ParseNumfield(std::string(fuzz::Text(data, size)), table);
  for (const auto& column : table) {
    for (int v : column) fuzz::Check(v >= 0 && v < 64, "cell out of range");
  }
  Table again{};
  fuzz::Check(Mine_manager::ParseNumfield(Write(table), again), "written table is not whole");
  fuzz::Check(again == table, "written table reads back differently");
  return 0;
}
