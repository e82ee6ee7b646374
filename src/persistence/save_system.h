// The save record: one snapshot of all of the player's progress, its JSON text (the save file and
// the cloud payload share it), the save file, and the routine that applies a record back to the
// managers.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drones/drone_manager.h"
#include "platform/big_number.h"
#include "platform/json.h"
#include "platform/storage.h"

class Script_manager;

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
  int MonsterMax_Clear_Lv = 0;  // -1: no stage cleared (older saves' 0 is read as -1)
  int Monster_Ticket = 0;
  std::vector<int> Inforce_lv;

  // A snapshot of the live managers.
  static SaveData Capture(const Script_manager& game);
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

// One game's save file in its data directory, and every write of it. The directory is locked
// while the game runs: a second copy of the game on it would overwrite this one's progress (or
// this one's), so it is refused at the start instead.
class SaveSystem {
 public:
  using Clock = std::chrono::steady_clock;
  // At most one autosave write per this much wall-clock time: a game stepped a thousand times
  // faster than the clock (bots, scripts) would otherwise spend its time in fsync.
  static constexpr std::chrono::milliseconds kMinWriteInterval{1000};

  // Locks `data_dir` for this game. Nothing, with the reason in `error`, when another running
  // copy of the game holds it or it cannot be created.
  static std::unique_ptr<SaveSystem> Open(std::filesystem::path data_dir, std::string& error);
  ~SaveSystem();  // finishes a write in flight, then unlocks
  SaveSystem(const SaveSystem&) = delete;
  SaveSystem& operator=(const SaveSystem&) = delete;

  const std::filesystem::path& DataDir() const { return data_dir_; }
  // The data directory followed by "saves/".
  std::filesystem::path SavePath() const { return data_dir_ / "saves"; }
  std::filesystem::path SaveFile() const { return SavePath() / "NoSaveFile.json"; }
  // Beside the save: what the online client keeps outside the record (persistence/online_state.h).
  std::filesystem::path OnlineFile() const { return SavePath() / "online.json"; }

  // Reads the save file. A file that cannot be read as a whole, well-formed record is renamed
  // aside (with a timestamp) so that the next autosave cannot overwrite it; members missing or
  // malformed keep their value in `base`.
  SaveLoad Load(const SaveData& base);

  // The autosave hands over its record; it is written now, or when the minimum interval since
  // the last write has passed (Pump), or by Flush. A newer record replaces one still waiting.
  void Offer(SaveData record);
  // Writes the waiting record once its time has come; the game calls it every frame.
  void Pump();
  // Writes the waiting record now, if there is one, and waits for every write to finish.
  bool Flush(std::string* error = nullptr);
  // Writes `record` now and waits for it; a record still waiting is superseded. False, with the
  // reason in `error`, when it could not be written (the previous file is then intact).
  bool Write(const SaveData& record, std::string* error = nullptr);

  // Hears the outcome of every write on the game's loop: at once for a write on the loop, at
  // the next Pump for one on the worker thread.
  std::function<void(bool ok)> on_result;
  // Files written so far, for the console and the tests.
  int writes() const { return writes_; }

  // Autosaves are written on a worker thread (the windowed game, so a slow disk never stalls a
  // frame) or on the loop (headless runs and tests, so that scripts see the file at once).
  bool background = false;
  // The wall clock of the write interval; tests replace it.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };

 private:
  SaveSystem(std::filesystem::path data_dir, storage::DirectoryLock lock);
  void Record(bool ok);
  void Collect();  // takes the outcome of a finished background write

  std::filesystem::path data_dir_;
  storage::DirectoryLock lock_;
  std::optional<SaveData> waiting_;
  std::optional<Clock::time_point> last_write_;
  storage::BackgroundWrite worker_;
  int writes_ = 0;
};

// Captures the game now and writes it (the console, the exit button, quit): the one way to
// save at once. Waits for any write in flight first, so nothing older lands after it.
bool SaveGame(Script_manager& game, std::string* error = nullptr);

class LoadData {
 public:
  // Applies a record to the managers; with no record nothing is touched.
  static void Load(Script_manager& game, const std::optional<SaveData>& record);
  // Loads the save file at start-up and tells the player when it had to be set aside.
  static void LoadAtStart(Script_manager& game);
  // Redraws the views that Load does not: those drawn before the record arrived.
  static void RefreshViews(Script_manager& game);
};
