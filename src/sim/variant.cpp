/*
 * Applies PATH=VALUE settings to an asset directory and writes the result as a new one. ParsePath
 * cuts a path into steps, and WriteVariantAssets sends each setting to SetCell when its first step
 * names a row of kTables, or to SetContent, which walks the JSON, otherwise. The edits are made in
 * memory and in order, so a later setting sees what an earlier one changed, and nothing is written
 * until all of them have succeeded. Failures travel up as false plus an error text, to which the
 * callers add the line or setting concerned.
 */
#include "sim/variant.h"

#include <array>
#include <optional>
#include <set>

#include "drones/drone_manager.h"
#include "platform/json.h"
#include "platform/storage.h"
#include "scene/content.h"
#include "world/mine_manager.h"

namespace sim {

namespace {

// The '\r' among the blanks lets files with "\r\n" line ends parse like the others. Text of blanks
// alone returns early, since substr throws on a start of npos.
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// One step of a path: a member name, or a list index when `name` is empty.
struct Step {
  std::string name;
  size_t index = 0;
};

// Splits `ores[3].gold` into the member "ores", the index 3 and the member "gold". A character
// that does not fit ends the loop with `at` short of the end, which the check after the loop
// reports.
bool ParsePath(const std::string& path, std::vector<Step>& steps, std::string& error) {
  steps.clear();
  size_t at = 0;
  while (at < path.size()) {
    if (path[at] == '[') {
      size_t close = path.find(']', at);
      std::string digits = path.substr(at + 1, close == std::string::npos ? 0 : close - at - 1);
      // The limit of six digits keeps std::stoul below from throwing on a number too large for it.
      if (close == std::string::npos || digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        error = "bad index in '" + path + "': a list entry is [N], counted from 0";
        return false;
      }
      steps.push_back({"", std::stoul(digits)});
      at = close + 1;
    } else {
      // A member after the first step needs a '.' before it, so `a[0]b` stops at the 'b'. An index
      // follows its list directly and never comes through here.
      if (!steps.empty()) {
        if (path[at] != '.') break;
        at++;
      }
      size_t end = path.find_first_of(".[]", at);
      if (end == std::string::npos) end = path.size();
      if (end == at) break;
      steps.push_back({path.substr(at, end - at)});
      at = end;
    }
  }
  // An empty first name means that the path opened with an index. It is refused because the first
  // step has to name a table or a member of the content.
  if (at < path.size() || steps.empty() || steps[0].name.empty()) {
    error = "bad path '" + path + "': members joined by '.', list entries as [N]";
    return false;
  }
  return true;
}

// Writes the first `count` steps back as path text, so that an error can quote just the part of a
// path that was reached.
std::string Shown(const std::vector<Step>& steps, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; i++) {
    if (steps[i].name.empty()) {
      s += "[" + std::to_string(steps[i].index) + "]";
    } else {
      s += (s.empty() ? "" : ".") + steps[i].name;
    }
  }
  return s;
}

// The value at `steps` in the content, or null with the first step that names nothing.
OrderedJson* Find(OrderedJson& root, const std::vector<Step>& steps, std::string& error) {
  OrderedJson* node = &root;
  for (size_t i = 0; i < steps.size(); i++) {
    // Names the container reached so far, not the step being tried: `ores[9]` on a list of 4
    // reports that 'ores' has 4 entries.
    const std::string where = i == 0 ? std::string("the content") : "'" + Shown(steps, i) + "'";
    if (steps[i].name.empty()) {
      if (!node->is_array()) {
        error = where + " is not a list";
        return nullptr;
      }
      // An index equal to the size is refused too, so a setting can replace an entry but not
      // append one.
      if (steps[i].index >= node->size()) {
        error = where + " has " + std::to_string(node->size()) + " entries, from [0]";
        return nullptr;
      }
      node = &(*node)[steps[i].index];
    } else {
      if (!node->is_object()) {
        error = where + " has no members";
        return nullptr;
      }
      // Looks the name up with find because operator[] would add a missing member, and a misspelt
      // path would then pass unnoticed.
      auto it = node->find(steps[i].name);
      if (it == node->end()) {
        std::string names;
        for (auto& [key, value] : node->items()) names += (names.empty() ? "" : ", ") + key;
        error = where + " has no member '" + steps[i].name + "' (it has " + names + ")";
        return nullptr;
      }
      node = &*it;
    }
  }
  return node;
}

// A text table of the assets: its name, its size and the separator between fields.
struct Table {
  const char* name;
  size_t rows, columns;
  char separator;
  // What a cell may hold, worded to finish SetCell's refusal message.
  const char* rule;
  bool (*check)(const std::string& text);
};

// Parses into a table that is thrown away: only the reader's verdict on the whole text matters
// here.
bool CheckDrone(const std::string& text) {
  std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
  return Drone_manager::ParseTable(text, table);
}

bool CheckNumfield(const std::string& text) {
  std::array<std::array<int, 16>, 16> table{};
  return Mine_manager::ParseNumfield(text, table);
}

// The name serves as the first step of a path, as the file name before ".txt" and as the word used
// in messages. A row's position here is also its position in the `texts` of WriteVariantAssets.
const Table kTables[] = {
    {"Drone", 15, 12, '\t',
     "damage and blast size are whole numbers, the attack interval a number above 0", CheckDrone},
    {"Grid_Numfield", 16, 16, ',', "a whole number from 0 to 63", CheckNumfield},
};

// Gives one part more than there are separators, empty parts included, so Join with the same
// separator restores the text exactly and the untouched cells keep their spelling.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + 1)
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); i++) text += (i ? std::string(1, separator) : "") + parts[i];
  return text;
}

// Sets one cell of a table's text; the game's own reader then judges the result.
bool SetCell(const Table& t, std::string& text, const std::vector<Step>& steps,
             const std::string& value, std::string& error) {
  if (steps.size() != 3 || !steps[1].name.empty() || !steps[2].name.empty()) {
    error = std::string("a cell of ") + t.name + " is " + t.name + "[ROW][COLUMN]";
    return false;
  }
  const size_t row = steps[1].index, column = steps[2].index;
  if (row >= t.rows || column >= t.columns) {
    error = std::string(t.name) + " has rows [0] to [" + std::to_string(t.rows - 1) +
            "] and columns [0] to [" + std::to_string(t.columns - 1) + "]";
    return false;
  }
  // Checked before the edit as well, so that a refusal after it can be blamed on the new value and
  // not on the table as it was.
  if (!t.check(text)) {
    error = std::string("the assets' ") + t.name + " table is damaged";
    return false;
  }
  std::vector<std::string> lines = SplitOn(text, '\n');
  // A text with fewer lines than the row asked for grows by empty ones. Whether the result is
  // acceptable is left to the check below.
  if (lines.size() <= row) lines.resize(row + 1);
  std::string& line = lines[row];
  // A line ending in "\r" keeps it after its last field.
  const bool cr = !line.empty() && line.back() == '\r';
  if (cr) line.pop_back();
  std::vector<std::string> fields = SplitOn(line, t.separator);
  if (fields.size() <= column) fields.resize(column + 1);
  fields[column] = value;
  line = Join(fields, t.separator) + (cr ? "\r" : "");
  std::string changed = Join(lines, '\n');
  if (!t.check(changed)) {
    error = Shown(steps, 3) + ": the game refuses '" + value + "': " + t.rule;
    return false;
  }
  // The caller's text changes only once the reader has accepted the whole table; a refused value
  // leaves it as it was.
  text = std::move(changed);
  return true;
}

// Replaces the whole node, whatever kind of value it held. The new value's kind and range are not
// compared here but left to LoadContent at the end of WriteVariantAssets.
bool SetContent(OrderedJson& content, const std::vector<Step>& steps, const std::string& value,
                std::string& error) {
  OrderedJson* node = Find(content, steps, error);
  if (!node) return false;
  // A text value may be given bare; anything else is JSON.
  if (node->is_string() && (value.empty() || value[0] != '"')) {
    *node = value;
    return true;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value. `19e1` parses as the
  // number 190.
  OrderedJson v = OrderedJson::parse(value, nullptr, false);
  if (v.is_discarded()) {
    error = "'" + value + "' is not a JSON value (a number, a \"text\", a [list] or an {object})";
    return false;
  }
  *node = std::move(v);
  return true;
}

}  // namespace

// Splits at the first '=', so `a = b=c` gives the path "a" and the value "b=c"; an empty value is
// accepted. The steps are dropped because only the path's form is checked here, not whether it
// names anything.
bool ParseSetting(const std::string& text, Setting& out, std::string& error) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || Trim(text.substr(0, eq)).empty()) {
    error = "bad setting '" + text + "': PATH=VALUE";
    return false;
  }
  out = {Trim(text.substr(0, eq)), Trim(text.substr(eq + 1))};
  std::vector<Step> steps;
  return ParsePath(out.path, steps, error);
}

bool ParseVariants(const std::string& text, std::vector<Variant>& out, std::string& error) {
  out.clear();
  std::set<std::string> names;
  int n = 0;
  for (const std::string& raw : SplitOn(text, '\n')) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file, from 1.
    n++;
    // Everything from the first '#' goes, even inside a quoted value.
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    const std::string where = "line " + std::to_string(n) + ": ";
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A line without its closing ']' gets an empty name and is refused by the same test as `[]`.
      const std::string name = line.back() == ']' ? line.substr(1, line.size() - 2) : "";
      if (name.empty() || name[0] == '.' ||
          name.find_first_not_of(
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") !=
              std::string::npos) {
        error = where + "a variant's name is [NAME] of letters, digits, '-', '_' and '.'";
        return false;
      }
      if (!names.insert(name).second) {
        error = where + "a second variant named '" + name + "'";
        return false;
      }
      out.push_back({name, {}});
      continue;
    }
    // Also guards out.back() below, which needs at least one variant.
    if (out.empty()) {
      error = where + "a setting before the first [NAME]";
      return false;
    }
    Setting s;
    if (!ParseSetting(line, s, error)) {
      error = where + error;
      return false;
    }
    out.back().settings.push_back(s);
  }
  if (out.empty()) {
    error = "no variants: each opens with a [NAME] line";
    return false;
  }
  return true;
}

bool WriteVariantAssets(const std::filesystem::path& base, const std::vector<Setting>& settings,
                        const std::filesystem::path& out, std::string& error) {
  // A missing table file is an error only if a setting addresses it, whereas a missing
  // content.json becomes empty text, which fails to parse.
  std::optional<std::string> json = storage::ReadFile(base / "content.json");
  std::optional<std::string> texts[std::size(kTables)];
  for (size_t t = 0; t < std::size(kTables); t++)
    texts[t] = storage::ReadFile(base / (std::string(kTables[t].name) + ".txt"));
  OrderedJson content = OrderedJson::parse(json.value_or(""), nullptr, false);
  if (content.is_discarded()) {
    error = "cannot read the content of " + (base / "content.json").string();
    return false;
  }
  for (const Setting& s : settings) {
    std::vector<Step> steps;
    bool ok = ParsePath(s.path, steps, error);
    const Table* table = nullptr;
    for (const Table& t : kTables)
      if (ok && steps[0].name == t.name) table = &t;
    if (ok && table) {
      // The table's offset in kTables picks its text, so SetCell edits the copy that is written
      // out later.
      std::optional<std::string>& text = texts[size_t(table - kTables)];
      ok = text.has_value();
      if (!ok) error = "cannot read " + (base / (std::string(table->name) + ".txt")).string();
      ok = ok && SetCell(*table, *text, steps, s.value, error);
    } else if (ok) {
      ok = SetContent(content, steps, s.value, error);
    }
    if (!ok) {
      error = "--set " + s.path + "=" + s.value + ": " + error;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    // Only files directly in `base` are copied, not its subdirectories.
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), out / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  // Comes after the copying, which would otherwise put the unedited files back over these.
  bool written = !ec && storage::WriteFileAtomic(out / "content.json", content.dump(1) + "\n");
  for (size_t t = 0; t < std::size(kTables) && written; t++) {
    if (texts[t])
      written = storage::WriteFileAtomic(out / (std::string(kTables[t].name) + ".txt"), *texts[t]);
  }
  if (!written) {
    error = "cannot write the variant's assets into " + out.string();
    return false;
  }
  // The game's own reading of the content, with every range it checks.
  if (!LoadContent(out, error)) {
    error = "--set: the game refuses the content: " + error;
    return false;
  }
  return true;
}

std::string SettingsText(const std::vector<Setting>& settings) {
  std::string text;
  for (const Setting& s : settings) text += s.path + "=" + s.value + "\n";
  return text;
}

}  // namespace sim
