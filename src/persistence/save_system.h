// The save record: one snapshot of all of the player's progress, its JSON text (the save file and
// the cloud payload share it), the save file, and the routine that applies a record back to the
// managers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drones/drone_manager.h"
#include "platform/big_number.h"
#include "platform/json.h"

// The largest record text the reader parses. A real save is about 7 KB, and one that fills every
// bound below stays under half of this; a larger text is refused before it is parsed, so that a
// huge file costs neither the seconds nor the gigabytes of reading it. The file loader checks a
// file's size against it before reading the file.
inline constexpr size_t kMaxSaveBytes = size_t(1) << 20;

struct SaveData {
  // Texts (nickname, e-mail, password, drone table labels) and lists longer than these are
  // damaged members: a nickname or an e-mail is a few dozen bytes, and the longest list (one
  // entry per ore kind) has a few dozen entries where content allows at most this many.
  static constexpr size_t kMaxTextBytes = 1024;
  static constexpr size_t kMaxListEntries = 1000;

  std::string My_nickname;
  std::string My_Email;
  std::string My_passward;
  bool is_Google = false;  // never set; always written false
  BigNumber Gold;
  BigNumber Accum_Gold;
  BigNumber Ruby;
  int Dia = 0;
  BigNumber ALL_Accum_Gold;
  BigNumber ALL_Accum_Ruby;
  std::vector<int> Ore_Accum;
  std::vector<bool> OreAccumBonus_Get;
  int Selected_num = 0;
  std::vector<int> Weapon_Lv;
  std::vector<int> Upgrade_Lv;
  std::vector<Drone_Inform> Drone_s;
  std::vector<Item_inform> DroneSelected_Item;
  std::vector<bool> DroneSlot_Unlock;
  int Inf_MaxScore = 0;
  int Inf_Ticket = 0;
  int GoldBox_Ticket = 0;
  int MonsterMax_Clear_Lv = 0;
  int Monster_Ticket = 0;
  std::vector<int> Inforce_lv;

  // A snapshot of the live managers.
  static SaveData Capture();
  static int Language_to_int(std::string_view language);

  OrderedJson ToJson() const;
  std::string ToText() const { return ToJson().dump(); }

  // Reads a record's JSON text. Members that are missing, malformed or out of bounds keep the
  // value they have in `base`; their names are listed in `problems`. Nothing when the text is not
  // a JSON object or is longer than kMaxSaveBytes.
  static std::optional<SaveData> FromText(std::string_view text, const SaveData& base,
                                          std::vector<std::string>* problems = nullptr);

  friend bool operator==(const SaveData&, const SaveData&) = default;
};

struct SaveLoad {
  std::optional<SaveData> record;  // nothing: no usable save (first run, or unreadable)
  bool damaged = false;            // the file was set aside; see `set_aside_as`
  std::filesystem::path set_aside_as;
  std::string problem;
};

class SaveSystem {
 public:
  static void SetDataDir(std::filesystem::path dir);
  static const std::filesystem::path& DataDir();
  // The data directory followed by "saves/".
  static std::filesystem::path SavePath();
  static std::filesystem::path SaveFile() { return SavePath() / "NoSaveFile.json"; }

  // Replaces the save file atomically; false (and the file untouched) when the write failed.
  static bool Save(const SaveData& data);
  // Reads the save file. A file that cannot be read as a whole, well-formed record is renamed
  // aside (with a timestamp) so that the next autosave cannot overwrite it.
  static SaveLoad Load();
};

class LoadData {
 public:
  // Applies a record to the managers; with no record nothing is touched.
  static void Load(const std::optional<SaveData>& record);
  // Loads the save file at start-up and tells the player when it had to be set aside.
  static void LoadAtStart();
};
