#include "persistence/save_system.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "persistence/login.h"
#include "platform/amount_reader.h"
#include "platform/storage.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

// --- capture -----------------------------------------------------------------------------------

SaveData SaveData::Capture(const Script_manager& game) {
  SaveData d;
  if (const Login* login = game.login) {
    d.My_nickname = login->My_nickname;
    d.My_Email = login->My_Email;
    d.My_passward = login->My_passward;
  }
  const Gamemanager& gm = *game.gamemanager;
  d.Gold = gm.Gold;
  d.Accum_Gold = gm.Accum_Gold;
  d.Ruby = gm.Ruby;
  d.Dia = gm.Dia;
  d.ALL_Accum_Gold = gm.ALL_Accum_Gold;
  d.ALL_Accum_Ruby = gm.ALL_Accum_Ruby;
  const Mine_manager& mine = *game.mine_m;
  d.Ore_Accum = mine.Ore_Accum;
  d.OreAccumBonus_Get = mine.OreAccumBonus_Get;
  const Weapon_manager& weapons = *game.weapon_m;
  d.Selected_num = weapons.Selected_num;
  for (const Weapon_array& w : weapons.weapons) d.Weapon_Lv.push_back(w.Lv);
  for (const Upgrade_inform& u : game.upgrade_m->Upgrade_list) d.Upgrade_Lv.push_back(u.Lv);
  const Drone_manager& drones = *game.drone_m;
  d.Drone_s = drones.Drone_s;
  d.DroneSelected_Item = drones.Selected_Item;
  d.DroneSlot_Unlock = drones.Slot_Unlock;
  auto tickets = [](Ticket* t) { return t ? t->Ticket_now : 0; };
  if (const Infinite_manager* inf = game.inf_m) {
    d.Inf_MaxScore = inf->MaxScore;
    d.Inf_Ticket = tickets(inf->ticket);
  }
  if (const GoldBox_manager* gb = game.goldbox_m) d.GoldBox_Ticket = tickets(gb->ticket);
  if (const Monster_manager* mon = game.monster_m) {
    d.MonsterMax_Clear_Lv = mon->Max_Clear_Lv;
    d.Monster_Ticket = tickets(mon->ticket);
  }
  for (const Inforce_inform& st : game.inforce_m->inforce_list) d.Inforce_lv.push_back(st.Lv);
  return d;
}

int SaveData::Language_to_int(std::string_view language) {
  static constexpr std::array<std::string_view, 8> kLanguages = {
      "Korean",  "English", "Japanese", "Chinese", "Russian", "Portuguese (Brazil)",
      "Spanish", "French"};
  for (size_t i = 0; i < kLanguages.size(); i++) {
    if (kLanguages[i] == language) return int(i);
  }
  return 0;
}

// --- JSON --------------------------------------------------------------------------------------

namespace {

OrderedJson Amount(const BigNumber& v) {
  OrderedJson j;
  j["s_digits"] = v.MantissaText();
  j["s_exponent"] = v.Exponent();
  return j;
}

OrderedJson DroneTable(const std::vector<Drone_Inform>& table) {
  OrderedJson out = OrderedJson::array();
  for (const Drone_Inform& t : table) {
    OrderedJson grades = OrderedJson::array();
    for (const Degree_List& g : t.degree_inform) {
      OrderedJson stars = OrderedJson::array();
      for (const balance_inform& s : g.Drone_inform) {
        OrderedJson cell;
        cell["Star"] = s.Star;
        cell["Dmg_value"] = s.Dmg_value;
        cell["Attack_Cool"] = s.Attack_Cool;
        cell["Boom_range"] = s.Boom_range;
        cell["Item_Gasu"] = s.Item_Gasu;
        stars.push_back(std::move(cell));
      }
      OrderedJson grade;
      grade["Degree"] = g.Degree;
      grade["Drone_inform"] = std::move(stars);
      grades.push_back(std::move(grade));
    }
    OrderedJson type;
    type["Type"] = t.Type;
    type["degree_inform"] = std::move(grades);
    out.push_back(std::move(type));
  }
  return out;
}

// Typed readers: each returns false when the JSON value does not have the member's form.
bool ReadInt(const Json& j, int& out) {
  if (!j.is_number_integer()) return false;
  // Numbers past INT64_MAX are held unsigned and would wrap if read signed.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) {
    return false;
  }
  int64_t v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = int(v);
  return true;
}

// Only values that stay what they are as a float: a number past the float range would become
// infinity (written back as null, which refuses the whole drone table at the next start), and a
// tiny one would become zero, an interval that divides the power by zero.
bool ReadFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
  const float f = static_cast<float>(v);
  if ((f == 0.f) != (v == 0.0)) return false;
  out = f;
  return true;
}

bool ReadString(const Json& j, std::string& out) {
  if (!j.is_string() || j.get_ref<const std::string&>().size() > SaveData::kMaxTextBytes) {
    return false;
  }
  out = j.get<std::string>();
  return true;
}

bool ReadBool(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}

// Reads member `key` of the object `j` with `read`; false when `j` is no object, lacks the
// member, or the member has another form.
template <class T, class F>
bool ReadMember(const Json& j, const char* key, T& out, F&& read) {
  if (!j.is_object()) return false;
  auto it = j.find(key);
  return it != j.end() && read(*it, out);
}

// The member `key` of the object `j` when it is an array of exactly `n` entries.
const Json* FixedArray(const Json& j, const char* key, size_t n) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_array() && it->size() == n ? &*it : nullptr;
}

bool ReadAmount(const Json& j, BigNumber& out) {
  int exponent = 0;
  if (!ReadMember(j, "s_exponent", exponent, ReadInt)) return false;
  std::string_view digits;
  if (j.contains("s_digits") && j["s_digits"].is_string()) {
    digits = j["s_digits"].get_ref<const std::string&>();
  }
  // A missing or unparsable mantissa text reads as zero with the stored exponent.
  const size_t sign = !digits.empty() && (digits[0] == '-' || digits[0] == '+');
  if (digits.size() == sign || digits.find_first_not_of("0123456789", sign) != digits.npos) {
    digits = "0";
  }
  std::string error;
  std::optional<BigNumber> v = amount_reader::FromParts(digits, exponent, error);
  if (!v) return false;
  out = std::move(*v);
  return true;
}

template <class T, class F>
bool ReadArray(const Json& j, std::vector<T>& out, F&& read) {
  if (!j.is_array() || j.size() > SaveData::kMaxListEntries) return false;
  std::vector<T> values(j.size());
  for (size_t i = 0; i < j.size(); i++) {
    T v{};
    if (!read(j[i], v)) return false;
    values[i] = v;
  }
  out = std::move(values);
  return true;
}

bool ReadBools(const Json& j, std::vector<bool>& out) { return ReadArray(j, out, ReadBool); }

bool ReadItem(const Json& j, Item_inform& out) {
  int type = 0, degree = 0, star = 0;
  if (!ReadMember(j, "type", type, ReadInt) || !ReadMember(j, "Degree", degree, ReadInt) ||
      !ReadMember(j, "Star", star, ReadInt))
    return false;
  // Null (the last type) is an empty slot.
  if (type < 0 || type > int(Drone_type::Null) || degree < 0 ||
      degree >= drone_kinds::kGradeCount || star < 0 || star >= drone_kinds::kStarCount)
    return false;
  out = {Drone_type(type), degree, star};
  return true;
}

// Each member of a cell on its own: a bad value keeps the cell's value in `b` (the table's own),
// so one damaged number costs neither the count beside it nor the rest of the table. False when
// any member was refused.
bool ReadDroneCell(const Json& j, balance_inform& b) {
  bool whole = ReadMember(j, "Star", b.Star, ReadString);
  whole &= ReadMember(j, "Dmg_value", b.Dmg_value, ReadInt);
  float cool = 0.f;
  // The power rating divides by the attack interval.
  if (ReadMember(j, "Attack_Cool", cool, ReadFloat) && cool > 0.f) {
    b.Attack_Cool = cool;
  } else {
    whole = false;
  }
  whole &= ReadMember(j, "Boom_range", b.Boom_range, ReadInt);
  whole &= ReadMember(j, "Item_Gasu", b.Item_Gasu, ReadInt);
  return whole;
}

// The table's shape (types x grades x stars) is fixed: anything else is not a drone table.
bool DroneTableShape(const Json& j) {
  if (!j.is_array() || j.size() != size_t(drone_kinds::kTypeCount)) return false;
  for (const Json& type : j) {
    const Json* grades = FixedArray(type, "degree_inform", drone_kinds::kGradeCount);
    if (!grades) return false;
    for (const Json& grade : *grades) {
      if (!FixedArray(grade, "Drone_inform", drone_kinds::kStarCount)) return false;
    }
  }
  return true;
}

// Reads the table over `out`, cell by cell. Another shape leaves `out` as it was; a damaged value
// keeps the value `out` had. False when anything was refused.
bool ReadDroneTable(const Json& j, std::vector<Drone_Inform>& out) {
  if (!DroneTableShape(j)) return false;
  out.resize(size_t(drone_kinds::kTypeCount));
  bool whole = true;
  for (size_t t = 0; t < out.size(); t++) {
    whole &= ReadMember(j[t], "Type", out[t].Type, ReadString);
    for (size_t g = 0; g < out[t].degree_inform.size(); g++) {
      const Json& grade = j[t]["degree_inform"][g];
      Degree_List& dl = out[t].degree_inform[g];
      whole &= ReadMember(grade, "Degree", dl.Degree, ReadString);
      for (size_t c = 0; c < dl.Drone_inform.size(); c++)
        whole &= ReadDroneCell(grade["Drone_inform"][c], dl.Drone_inform[c]);
    }
  }
  return whole;
}

}  // namespace

OrderedJson SaveData::ToJson() const {
  OrderedJson j;
  j["My_nickname"] = My_nickname;
  j["My_Email"] = My_Email;
  j["My_passward"] = My_passward;
  j["is_Google"] = false;
  j["Gold"] = Amount(Gold);
  j["Accum_Gold"] = Amount(Accum_Gold);
  j["Ruby"] = Amount(Ruby);
  j["Dia"] = Dia;
  j["ALL_Accum_Gold"] = Amount(ALL_Accum_Gold);
  j["ALL_Accum_Ruby"] = Amount(ALL_Accum_Ruby);
  j["Ore_Accum"] = Ore_Accum;
  j["OreAccumBonus_Get"] = OreAccumBonus_Get;
  j["Selected_num"] = Selected_num;
  j["Weapon_Lv"] = Weapon_Lv;
  j["Upgrade_Lv"] = Upgrade_Lv;
  j["Drone_s"] = DroneTable(Drone_s);
  OrderedJson items = OrderedJson::array();
  for (const Item_inform& i : DroneSelected_Item) {
    OrderedJson item;
    item["type"] = int(i.type);
    item["Degree"] = i.Degree;
    item["Star"] = i.Star;
    items.push_back(std::move(item));
  }
  j["DroneSelected_Item"] = std::move(items);
  j["DroneSlot_Unlock"] = DroneSlot_Unlock;
  j["Inf_MaxScore"] = Inf_MaxScore;
  j["Inf_Ticket"] = Inf_Ticket;
  j["GoldBox_Ticket"] = GoldBox_Ticket;
  j["MonsterMax_Clear_Lv"] = MonsterMax_Clear_Lv;
  j["Monster_Ticket"] = Monster_Ticket;
  j["MonsterClear_Ladder"] = true;
  j["Inforce_lv"] = Inforce_lv;
  return j;
}

std::optional<SaveData> SaveData::FromText(std::string_view text, const SaveData& base,
                                           std::vector<std::string>* problems) {
  if (text.size() > kMaxSaveBytes) return std::nullopt;
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  SaveData d = base;
  auto member = [&](const char* key, auto&& read) {
    if (j.contains(key) && read(j[key])) return;
    if (problems) problems->push_back(key);
  };
  auto ints = [](const Json& v, std::vector<int>& out) {
    return ReadArray(v, out, [](const Json& e, int& x) { return ReadInt(e, x); });
  };
  member("My_nickname", [&](const Json& v) { return ReadString(v, d.My_nickname); });
  member("My_Email", [&](const Json& v) { return ReadString(v, d.My_Email); });
  member("My_passward", [&](const Json& v) { return ReadString(v, d.My_passward); });
  member("is_Google", [&](const Json& v) { return v.is_boolean(); });  // never read
  member("Gold", [&](const Json& v) { return ReadAmount(v, d.Gold); });
  member("Accum_Gold", [&](const Json& v) { return ReadAmount(v, d.Accum_Gold); });
  member("Ruby", [&](const Json& v) { return ReadAmount(v, d.Ruby); });
  member("Dia", [&](const Json& v) { return ReadInt(v, d.Dia); });
  member("ALL_Accum_Gold", [&](const Json& v) { return ReadAmount(v, d.ALL_Accum_Gold); });
  member("ALL_Accum_Ruby", [&](const Json& v) { return ReadAmount(v, d.ALL_Accum_Ruby); });
  member("Ore_Accum", [&](const Json& v) { return ints(v, d.Ore_Accum); });
  member("OreAccumBonus_Get", [&](const Json& v) { return ReadBools(v, d.OreAccumBonus_Get); });
  member("Selected_num", [&](const Json& v) { return ReadInt(v, d.Selected_num); });
  member("Weapon_Lv", [&](const Json& v) { return ints(v, d.Weapon_Lv); });
  member("Upgrade_Lv", [&](const Json& v) { return ints(v, d.Upgrade_Lv); });
  member("Drone_s", [&](const Json& v) { return ReadDroneTable(v, d.Drone_s); });
  member("DroneSelected_Item",
         [&](const Json& v) { return ReadArray(v, d.DroneSelected_Item, ReadItem); });
  member("DroneSlot_Unlock", [&](const Json& v) { return ReadBools(v, d.DroneSlot_Unlock); });
  member("Inf_MaxScore", [&](const Json& v) { return ReadInt(v, d.Inf_MaxScore); });
  member("Inf_Ticket", [&](const Json& v) { return ReadInt(v, d.Inf_Ticket); });
  member("GoldBox_Ticket", [&](const Json& v) { return ReadInt(v, d.GoldBox_Ticket); });
  member("MonsterMax_Clear_Lv", [&](const Json& v) { return ReadInt(v, d.MonsterMax_Clear_Lv); });
  member("Monster_Ticket", [&](const Json& v) { return ReadInt(v, d.Monster_Ticket); });
  // Every save now marks that its boss record counts "no stage cleared" as -1. Saves from before
  // lack the mark (and are still whole) and hold the untouched default 0 there, which meant the
  // same: no boss stage could be cleared then.
  if (!j.contains("MonsterClear_Ladder") && j.contains("MonsterMax_Clear_Lv") &&
      d.MonsterMax_Clear_Lv == 0)
    d.MonsterMax_Clear_Lv = -1;
  member("Inforce_lv", [&](const Json& v) { return ints(v, d.Inforce_lv); });
  return d;
}

// --- the save file -----------------------------------------------------------------------------

namespace {

std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
  std::filesystem::path aside = file;
  aside += std::string(".damaged-") + stamp;
  for (int n = 2; std::filesystem::exists(aside); n++) {
    aside = file;
    aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
  }
  return aside;
}

// A save cut short (crash, power loss, killed process) leaves its temporary file beside the save;
// the whole previous save is still in place, so the leftover is only clutter. Only the holder of
// the directory's lock calls this, so no other copy can be writing one.
void RemoveUnfinishedSaves(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + ".tmp";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace

std::unique_ptr<SaveSystem> SaveSystem::Open(std::filesystem::path data_dir, std::string& error) {
  std::optional<storage::DirectoryLock> lock = storage::DirectoryLock::Acquire(data_dir, error);
  if (!lock) return nullptr;
  return std::unique_ptr<SaveSystem>(new SaveSystem(std::move(data_dir), std::move(*lock)));
}

SaveSystem::SaveSystem(std::filesystem::path data_dir, storage::DirectoryLock lock)
    : data_dir_(std::move(data_dir)), lock_(std::move(lock)) {}

SaveSystem::~SaveSystem() { worker_.Wait(); }

void SaveSystem::Record(bool ok) {
  writes_ += ok;
  if (on_result) on_result(ok);
}

void SaveSystem::Collect() {
  if (std::optional<bool> ok = worker_.TakeResult()) Record(*ok);
}

void SaveSystem::Offer(SaveData record) {
  waiting_ = std::move(record);
  Pump();
}

void SaveSystem::Pump() {
  Collect();
  if (!waiting_ || worker_.busy()) return;
  Clock::time_point t = now();
  if (last_write_ && t - *last_write_ < kMinWriteInterval) return;
  last_write_ = t;
  std::string text = waiting_->ToText();
  waiting_.reset();
  if (background) {
    worker_.Start(SaveFile(), std::move(text));
  } else {
    Record(storage::WriteFileAtomic(SaveFile(), text));
  }
}

bool SaveSystem::Flush(std::string* error) {
  worker_.Wait();
  Collect();
  if (!waiting_) return true;
  SaveData record = std::move(*waiting_);
  waiting_.reset();
  return Write(record, error);
}

bool SaveSystem::Write(const SaveData& record, std::string* error) {
  // Waiting first keeps the order of writes: an older autosave never lands after this one.
  worker_.Wait();
  Collect();
  waiting_.reset();
  last_write_ = now();
  bool ok = storage::WriteFileAtomic(SaveFile(), record.ToText(), error);
  Record(ok);
  return ok;
}

SaveLoad SaveSystem::Load(const SaveData& base) {
  SaveLoad result;
  std::filesystem::path file = SaveFile();
  std::error_code ec;
  RemoveUnfinishedSaves(file);
  if (!std::filesystem::exists(file, ec)) return result;
  // A file far larger than any real save is not even read: it would cost seconds and gigabytes.
  uintmax_t size = std::filesystem::file_size(file, ec);
  bool oversized = !ec && size > kMaxSaveBytes;
  std::optional<std::string> text = oversized ? std::nullopt : storage::ReadFile(file);
  std::vector<std::string> problems;
  if (text) result.record = SaveData::FromText(*text, base, &problems);
  if (result.record && problems.empty()) return result;

  result.damaged = true;
  if (!result.record) {
    result.problem = oversized ? "larger than any save" : text ? "not a save record" : "unreadable";
  } else {
    result.problem = "damaged members:";
    for (const std::string& p : problems) result.problem += " " + p;
  }
  result.set_aside_as = AsideName(file);
  std::filesystem::rename(file, result.set_aside_as, ec);
  if (ec) result.set_aside_as.clear();
  return result;
}

bool SaveGame(Script_manager& game, std::string* error) {
  return game.saves->Write(SaveData::Capture(game), error);
}

// --- applying a record -------------------------------------------------------------------------

namespace {

// The selected weapon must be one the player owns: an unowned one would fire at its full damage
// and the next save would keep it. Falls back to the highest owned weapon, or weapon 0.
int OwnedSelection(const std::vector<Weapon_array>& weapons, int selected) {
  if (selected >= 0 && selected < int(weapons.size()) && weapons[size_t(selected)].Lv > 0)
    return selected;
  for (int i = int(weapons.size()) - 1; i > 0; i--) {
    if (weapons[size_t(i)].Lv > 0) return i;
  }
  return 0;
}

}  // namespace

void LoadData::Load(Script_manager& game, const std::optional<SaveData>& record) {
  if (!record) return;  // first run: every value keeps its initial setting
  const SaveData& d = *record;
  if (Login* login = game.login) {
    login->My_nickname = d.My_nickname;
    login->My_Email = d.My_Email;
    login->My_passward = d.My_passward;
  }
  Gamemanager& gm = *game.gamemanager;
  gm.Gold = d.Gold;
  gm.Accum_Gold = d.Accum_Gold;
  gm.Ruby = d.Ruby;
  gm.Dia = d.Dia;
  gm.ALL_Accum_Gold = d.ALL_Accum_Gold;
  gm.ALL_Accum_Ruby = d.ALL_Accum_Ruby;

  // Arrays indexed by the game's own tables keep the game's length, so that a shorter record
  // cannot leave an ore kind or a slot without an entry.
  Mine_manager& mine = *game.mine_m;
  size_t kinds = mine.Ore_name.size();
  mine.Ore_Accum = d.Ore_Accum;
  mine.Ore_Accum.resize(kinds, 0);
  mine.OreAccumBonus_Get = d.OreAccumBonus_Get;
  mine.OreAccumBonus_Get.resize(kinds, false);

  // Levels are clamped into their tables: a level beyond a table would index past its end.
  Weapon_manager& weapons = *game.weapon_m;
  for (size_t i = 0; i < d.Weapon_Lv.size() && i < weapons.weapons.size(); i++) {
    weapons.weapons[i].Lv = std::clamp(d.Weapon_Lv[i], 0, Weapon_manager::kMaxLevel);
  }
  weapons.Selected_num = OwnedSelection(weapons.weapons, d.Selected_num);
  weapons.First_reload();
  Upgrade_manager& upgrades = *game.upgrade_m;
  for (size_t i = 0; i < d.Upgrade_Lv.size() && i < upgrades.Upgrade_list.size(); i++) {
    upgrades.Upgrade_list[i].Lv = std::clamp(d.Upgrade_Lv[i], 0, upgrades.Upgrade_list[i].Max_lv);
  }
  upgrades.First_reload();

  Drone_manager& drones = *game.drone_m;
  // The table's shape is fixed; a record without a whole table (one built in code
  // rather than read from a file) must not leave the drones indexing an empty one.
  if (d.Drone_s.size() == size_t(drone_kinds::kTypeCount)) drones.Drone_s = d.Drone_s;
  drones.Selected_Item = d.DroneSelected_Item;
  drones.Selected_Item.resize(Drone_manager::kSlots, Item_inform{});
  drones.Slot_Unlock = d.DroneSlot_Unlock;
  drones.Slot_Unlock.resize(Drone_manager::kSlots, false);
  // The first slot is open from the start and is never bought: a record that locks it would
  // show it locked and selected at once, for a price of 0.
  drones.Slot_Unlock[0] = true;

  // Only the counts are saved, so regeneration starts over (a cloud load can come mid-game).
  auto tickets = [](Ticket* t, int count) {
    if (!t) return;
    t->Ticket_cool_now = 0.f;
    t->First_reload(count);
  };
  if (Infinite_manager* inf = game.inf_m) {
    inf->MaxScore = d.Inf_MaxScore;
    tickets(inf->ticket, d.Inf_Ticket);
  }
  if (GoldBox_manager* gb = game.goldbox_m) tickets(gb->ticket, d.GoldBox_Ticket);
  if (Monster_manager* mon = game.monster_m) {
    mon->Max_Clear_Lv = std::clamp(d.MonsterMax_Clear_Lv, -1, Monster_manager::kLastStage);
    tickets(mon->ticket, d.Monster_Ticket);
  }
  Inforce_manager& inforce = *game.inforce_m;
  for (size_t i = 0; i < d.Inforce_lv.size() && i < inforce.inforce_list.size(); i++) {
    inforce.inforce_list[i].Lv = std::clamp(d.Inforce_lv[i], 0, inforce.inforce_list[i].MaxLv);
  }
  game.player->Balance_reload();
}

void LoadData::LoadAtStart(Script_manager& game) {
  SaveLoad loaded = game.saves->Load(SaveData::Capture(game));
  Load(game, loaded.record);
  if (!loaded.damaged) return;
  // The damaged file was kept aside; the next autosave writes a whole record again.
  game.ui_m->Alert(loaded.record ? "저장 파일 일부가 손상되어 복구했습니다."
                                 : "저장 파일이 손상되어 새로 시작합니다.");
}

void LoadData::RefreshViews(Script_manager& game) {
  game.inforce_m->Card_ValueReload_All();
  game.drone_m->Selected_Slot_Reload();
  game.drone_m->Item_First_reload();
  game.drone_m->Item_Value_reload();
  game.monster_m->First_reload();
}
