// The "Drone" text: every interval read is finite and above zero, and the table written back in the
// same tab-separated format reads back whole as the same table.
#include <charconv>
#include <cmath>

#include "drones/drone_manager.h"
#include "fuzz_check.h"

namespace {

template <class T>
void Append(std::string& text, T value, char after) {
  char buffer[64];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  text += after;
}

// One row per type and grade; per star its damage, interval and blast size.
std::string Write(const std::vector<Drone_Inform>& table) {
  std::string text;
  for (const Drone_Inform& type : table) {
    for (const Degree_List& grade : type.degree_inform) {
      for (size_t s = 0; s < 4; s++) {
        const balance_inform& cell = grade.Drone_inform[s];
        Append(text, cell.Dmg_value, '\t');
        Append(text, cell.Attack_Cool, '\t');
        Append(text, cell.Boom_range, s < 3 ? '\t' : '\n');
      }
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
  Drone_manager::ParseTable(std::string(fuzz::Text(data, size)), table);
  for (const Drone_Inform& type : table) {
    for (const Degree_List& grade : type.degree_inform) {
      for (const balance_inform& cell : grade.Drone_inform) {
        fuzz::Check(std::isfinite(cell.Attack_Cool) && cell.Attack_Cool > 0.f,
                    "interval not finite or not above zero");
      }
    }
  }
  std::vector<Drone_Inform> again = Drone_manager::EmptyTable();
  fuzz::Check(Drone_manager::ParseTable(Write(table), again), "written table is not whole");
  fuzz::Check(again == table, "written table reads back differently");
  return 0;
}
