// The save record text: whatever the reader takes, the writer writes in a text that the reader
// takes back whole, with no damaged member, as the same record.
#include "fuzz_check.h"
#include "persistence/save_system.h"

namespace {

// As the game's own base: a whole drone table, everything else at its start.
const SaveData& Base() {
  static const SaveData base = [] {
    SaveData d;
    d.Drone_s = Drone_manager::EmptyTable();
    return d;
  }();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> problems;
  std::optional<SaveData> first = SaveData::FromText(fuzz::Text(data, size), Base(), &problems);
  if (!first) return 0;
  // The power rating divides by every attack interval of the drone table.
  for (const Drone_Inform& type : first->Drone_s) {
    for (const Degree_List& grade : type.degree_inform) {
      for (const balance_inform& cell : grade.Drone_inform) {
        fuzz::Check(cell.Attack_Cool > 0.f, "drone interval of zero or below taken");
      }
    }
  }
  const std::string written = first->ToText();
  fuzz::Check(written.size() <= kMaxSaveBytes, "written record is longer than the reader takes");
  problems.clear();
  std::optional<SaveData> second = SaveData::FromText(written, Base(), &problems);
  fuzz::Check(second.has_value(), "written record is not read back");
  fuzz::Check(problems.empty(), "written record has a damaged member: " +
                                    (problems.empty() ? std::string() : problems.front()));
  fuzz::Check(*second == *first, "record read back differs");
  // The text also holds each amount's digits and exponent, which equality by value does not.
  fuzz::Check(second->ToText() == written, "record read back is written differently");
  return 0;
}
