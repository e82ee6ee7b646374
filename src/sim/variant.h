// What-if variants of the game's content: a variant is a name and a list of settings, each
// replacing one value of assets/content.json or one cell of a text table (Grid_Numfield, Drone).
// A variant is written out as a copy of the assets that the game then loads as it loads its own,
// so every value passes the game's own checks before any game is played.
//
//   content.json: a path of members and list entries, `drone_shop.draw_prices[1]=150`,
//                 `ores[3].gold=19e1`, `boss.time_limit=90`; the value is JSON (text values may
//                 be given bare), and may be a whole list or object.
//   text tables:  `Drone[ROW][COLUMN]=VALUE` (15 rows: 3 types x 5 grades; 12 columns: damage,
//                 attack interval and blast size of stars 0 to 3) and
//                 `Grid_Numfield[LINE][FIELD]=VALUE` (16 x 16), counted from 0.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

struct Setting {
  std::string path;
  std::string value;
};

struct Variant {
  std::string name = "base";
  std::vector<Setting> settings;
};

// "PATH=VALUE" (blanks around either side are dropped); false, with the mistake in `error`.
bool ParseSetting(const std::string& text, Setting& out, std::string& error);

// A variants file: a `[NAME]` line opens each variant, the `PATH = VALUE` lines under it are its
// settings; `#` starts a comment. Names are letters, digits, '-', '_' and '.' (they name
// directories), not starting with '.', each used once. False, with the line named, on a mistake.
bool ParseVariants(const std::string& text, std::vector<Variant>& out, std::string& error);

// Writes the assets of `base` with `settings` applied into `out` (made if missing), then loads
// them as the game does. False, with the setting and the field named in `error`, when a path does
// not name a value or the game refuses the value.
bool WriteVariantAssets(const std::filesystem::path& base, const std::vector<Setting>& settings,
                        const std::filesystem::path& out, std::string& error);

// The settings as lines of "PATH=VALUE", for the record kept beside a sweep's results.
std::string SettingsText(const std::vector<Setting>& settings);

}  // namespace sim
