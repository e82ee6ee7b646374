// The save file on the real scene: the autosave, restoring progress at the next start, a
// damaged file set aside without losing what it still holds, and applying a record to tables
// whose sizes it does not match.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "drones/drone_views.h"
#include "headless/game_commands.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "persistence/login.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "world/mine_manager.h"

namespace {

using test_support::FilesStartingWith;
using test_support::ReadText;
using test_support::ShownAlerts;
using test_support::StartGame;
using test_support::TempDir;
using test_support::WriteText;

constexpr const char* kFreshStartAlert = "저장 파일이 손상되어 새로 시작합니다.";
constexpr const char* kRepairedAlert = "저장 파일 일부가 손상되어 복구했습니다.";

std::optional<SaveData> ReadSave(const std::filesystem::path& file) {
  std::vector<std::string> problems;
  std::optional<SaveData> d = SaveData::FromText(ReadText(file), SaveData{}, &problems);
  if (d && !problems.empty()) ADD_FAILURE() << file << ": damaged member " << problems.front();
  return d;
}

// Progress in every manager that the save covers.
void MakeProgress(GameScene& g) {
  Gamemanager& gm = *g.registry.gamemanager;
  gm.Get_RealGold(BigNumber::FromParts(123456789, 3));
  gm.Get_Ruby(77);
  gm.Get_Dia(321);
  gm.Lose_Gold(1000);
  g.registry.login->My_nickname = "광부";
  g.registry.login->My_Email = "guest@example.com";
  g.registry.login->My_passward = "secret";
  g.registry.mine_m->Ore_Accum[1] = 55;
  g.registry.mine_m->OreAccumBonus_Get[0] = true;
  g.registry.weapon_m->weapons[0].Lv = 10;
  g.registry.weapon_m->weapons[1].Lv = 4;
  g.registry.weapon_m->Selected_num = 1;
  g.registry.upgrade_m->Upgrade_list[0].Lv = 12;
  g.registry.upgrade_m->Upgrade_list[2].Lv = 3;
  g.registry.inforce_m->inforce_list[2].Lv = 9;
  g.registry.drone_m->Drone_s[1].degree_inform[2].Drone_inform[3].Item_Gasu = 6;
  g.registry.drone_m->Selected_Item[0] = {Drone_type::Cannon, 2, 3};
  g.registry.drone_m->Slot_Unlock[1] = true;
  g.registry.inf_m->MaxScore = 4321;
  g.registry.inf_m->ticket->Ticket_now = 2;
  g.registry.monster_m->Max_Clear_Lv = 8;
  g.registry.monster_m->ticket->Ticket_now = 1;
}

TEST(SaveFileTest, AutosaveWritesTheFileEveryFiveSeconds) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  EXPECT_TRUE(ShownAlerts(s->game()).empty());  // a first run is not an error
  headless::RunSeconds(s->game(), 4.9);
  EXPECT_FALSE(std::filesystem::exists(dir.saves()));

  headless::RunSeconds(s->game(), 0.2);
  ASSERT_TRUE(std::filesystem::exists(dir.save_file()));
  EXPECT_EQ(ReadText(dir.save_file()), SaveData::Capture(s->game().registry).ToText());
  std::optional<SaveData> first = ReadSave(dir.save_file());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Upgrade_Lv.size(), 3u);
  EXPECT_EQ(first->Drone_s.size(), 3u);

  s->game().registry.gamemanager->Get_RealGold(1234);
  headless::RunSeconds(s->game(), 4.8);  // 9.9 s: not yet written again
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 0);
  headless::RunSeconds(s->game(), 0.2);
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 1234);
  EXPECT_TRUE(FilesStartingWith(dir.saves(), "NoSaveFile.json.tmp").empty());
}

// A game stepped far faster than the clock (bots, scripts) still saves every 5 s of play, but
// writes the file at most once per wall-clock second; the newest record always lands, at the
// latest when a run ends.
TEST(SaveFileTest, AutosavesAreWrittenAtMostOncePerSecondOfTheClock) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  SaveSystem::Clock::time_point clock{};
  g.saves->now = [&clock] { return clock; };
  auto play = [&g](double seconds) {
    for (int i = 0; i < int(seconds * 60.0 + 0.5); i++) g.Step(1.f / 60.f);
  };
  play(20.05);  // four autosaves while the clock stands still
  EXPECT_EQ(g.saves->writes(), 1);
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 0);

  g.registry.gamemanager->Get_RealGold(100);
  clock += SaveSystem::kMinWriteInterval;
  play(0.05);  // the record of the 20 s autosave, taken before the gold, is written now
  EXPECT_EQ(g.saves->writes(), 2);
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 0);

  play(10.0);  // two more autosaves wait
  EXPECT_EQ(g.saves->writes(), 2);
  headless::RunSeconds(g, 0.0);  // the end of a run writes the newest
  EXPECT_EQ(g.saves->writes(), 3);
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 100);
}

TEST(SaveFileTest, ProgressComesBackAtTheNextStart) {
  TempDir dir;
  std::string saved;
  {
    auto s = StartGame(dir.path());
    ASSERT_TRUE(s);
    MakeProgress(s->game());
    ASSERT_TRUE(s->game().Save());
    saved = ReadText(dir.save_file());
  }
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  EXPECT_EQ(SaveData::Capture(s->game().registry).ToText(), saved);
  EXPECT_TRUE(ShownAlerts(s->game()).empty());
  EXPECT_EQ(s->game().registry.inf_m->ticket->Ticket_now, 2);
  EXPECT_EQ(s->game().registry.login->My_Email, "guest@example.com");
  EXPECT_TRUE(FilesStartingWith(dir.saves(), "NoSaveFile.json.damaged").empty());
}

// A valid record's text with gold 777 and one change applied.
std::string RecordText(const std::function<void(OrderedJson&)>& change) {
  static const std::string base = [] {
    TempDir scratch;
    auto s = StartGame(scratch.path());
    s->game().registry.gamemanager->Get_RealGold(777);
    return SaveData::Capture(s->game().registry).ToText();
  }();
  OrderedJson j = OrderedJson::parse(base);
  change(j);
  return j.dump();
}

TEST(SaveFileTest, DamagedFileIsSetAsideAndTheGameStarts) {
  const struct {
    const char* name;
    std::string text;
    bool keeps_gold;  // the well-formed members are applied
    const char* alert;
  } cases[] = {
      {"not JSON", "{\"Gold\": {\"s_digits\": \"77", false, kFreshStartAlert},
      {"empty", "", false, kFreshStartAlert},
      {"an array", "[1, 2, 3]", false, kFreshStartAlert},
      {"binary", std::string("\0\xff\xfe{", 4), false, kFreshStartAlert},
      {"missing member", RecordText([](OrderedJson& j) { j.erase("Dia"); }), true, kRepairedAlert},
      {"wrong type", RecordText([](OrderedJson& j) { j["Dia"] = "5"; }), true, kRepairedAlert},
      {"wrong drone table", RecordText([](OrderedJson& j) { j["Drone_s"].erase(0); }), true,
       kRepairedAlert},
      {"bad amount", RecordText([](OrderedJson& j) { j["Ruby"] = 3; }), true, kRepairedAlert},
      // Out of bounds: each would slow or break every later start and save.
      {"zero held at 100001 digits", RecordText([](OrderedJson& j) {
         j["Ruby"] = {{"s_digits", "0"}, {"s_exponent", -100000}};
       }),
       true, kRepairedAlert},
      {"drone interval past the float range", RecordText([](OrderedJson& j) {
         j["Drone_s"][0]["degree_inform"][0]["Drone_inform"][0]["Attack_Cool"] = 1e39;
       }),
       true, kRepairedAlert},
      {"nickname of 2 KB",
       RecordText([](OrderedJson& j) { j["My_nickname"] = std::string(2048, 'n'); }), true,
       kRepairedAlert},
      {"record of 10 MB",
       RecordText([](OrderedJson& j) { j["My_nickname"] = std::string(10 << 20, 'n'); }), false,
       kFreshStartAlert},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteText(dir.save_file(), c.text);
    auto s = StartGame(dir.path());
    ASSERT_TRUE(s);
    GameScene& g = s->game();
    EXPECT_EQ(ShownAlerts(g), std::vector<std::string>{c.alert});
    EXPECT_EQ(g.registry.gamemanager->Gold, c.keeps_gold ? 777 : 0);
    EXPECT_EQ(g.registry.gamemanager->Dia, 0);
    EXPECT_EQ(g.registry.gamemanager->Ruby, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.save_file()));
    std::vector<std::filesystem::path> aside = FilesStartingWith(dir.saves(), "NoSaveFile.json.");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename().string().rfind("NoSaveFile.json.damaged-", 0), 0u);
    EXPECT_EQ(ReadText(aside[0]), c.text);

    // The next autosave writes a whole record beside the damaged copy.
    headless::RunSeconds(s->game(), 5.1);
    std::optional<SaveData> now = ReadSave(dir.save_file());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Gold, c.keeps_gold ? 777 : 0);
    EXPECT_EQ(ReadText(aside[0]), c.text);
    EXPECT_EQ(FilesStartingWith(dir.saves(), "NoSaveFile.json.damaged").size(), 1u);
  }
}

// One damaged value of the drone table costs that value only: the cell keeps the table's own,
// and the counts, slots and unlocks of the collection all come back.
TEST(SaveFileTest, OneBadDroneCellKeepsTheCollection) {
  TempDir scratch;
  std::string text;
  float table_cool = 0.f;
  {
    auto s = StartGame(scratch.path());
    ASSERT_TRUE(s);
    MakeProgress(s->game());
    Drone_manager& drones = *s->game().registry.drone_m;
    drones.Drone_s[0].degree_inform[1].Drone_inform[2].Item_Gasu = 7;
    drones.Slot_Unlock[2] = true;
    table_cool = drones.Drone_s[0].degree_inform[1].Drone_inform[2].Attack_Cool;
    OrderedJson j = SaveData::Capture(s->game().registry).ToJson();
    j["Drone_s"][0]["degree_inform"][1]["Drone_inform"][2]["Attack_Cool"] = 0;
    text = j.dump();
  }
  TempDir dir;
  WriteText(dir.save_file(), text);
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  EXPECT_EQ(ShownAlerts(g), std::vector<std::string>{kRepairedAlert});
  const balance_inform& cell = g.registry.drone_m->Drone_s[0].degree_inform[1].Drone_inform[2];
  EXPECT_EQ(cell.Attack_Cool, table_cool);
  EXPECT_EQ(cell.Item_Gasu, 7);
  EXPECT_EQ(g.registry.drone_m->Drone_s[1].degree_inform[2].Drone_inform[3].Item_Gasu, 6);
  EXPECT_EQ(g.registry.drone_m->Selected_Item[0], (Item_inform{Drone_type::Cannon, 2, 3}));
  EXPECT_EQ(g.registry.drone_m->Slot_Unlock, (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(FilesStartingWith(dir.saves(), "NoSaveFile.json.damaged").size(), 1u);
}

// The first slot is open from the start: a record that locks it cannot lock it.
TEST(SaveFileTest, TheFirstDroneSlotIsAlwaysUnlocked) {
  TempDir dir;
  WriteText(dir.save_file(), RecordText([](OrderedJson& j) {
              j["DroneSlot_Unlock"] = {false, false, false, false, false};
            }));
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  EXPECT_EQ(g.registry.drone_m->Slot_Unlock, (std::vector<bool>{true, false, false, false, false}));
  const Drone_Slot& first = *g.registry.drone_m->Selected_Slot[0];
  EXPECT_FALSE(first.Locked_obj->activeSelf());
  EXPECT_TRUE(ShownAlerts(g).empty());
}

TEST(SaveFileTest, TwoDamagedFilesInOneSecondKeepBothCopies) {
  TempDir dir;
  for (const char* text : {"first", "second"}) {
    WriteText(dir.save_file(), text);
    ASSERT_TRUE(StartGame(dir.path()));
  }
  std::vector<std::string> copies;
  for (const auto& p : FilesStartingWith(dir.saves(), "NoSaveFile.json.damaged"))
    copies.push_back(ReadText(p));
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"first", "second"}));
}

TEST(SaveFileTest, RecordsOfOtherSizesAreFittedToTheTables) {
  TempDir dir;
  WriteText(dir.save_file(), RecordText([](OrderedJson& j) {
              j["Weapon_Lv"] = {10, 5};               // fewer than the weapons
              j["Upgrade_Lv"] = {20000, 600, -3, 9};  // beyond the tables, and one too many
              j["Inforce_lv"] = {1000};
              j["Selected_num"] = 99;
              j["Ore_Accum"] = {4};
              j["OreAccumBonus_Get"] = OrderedJson::array();
              j["DroneSelected_Item"] = {{{"type", 1}, {"Degree", 2}, {"Star", 3}}};
              j["DroneSlot_Unlock"] = {true, true};
            }));
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  EXPECT_TRUE(ShownAlerts(g).empty());  // every member is well-formed
  const int weapons = int(g.registry.weapon_m->weapons.size());
  EXPECT_EQ(g.registry.weapon_m->weapons[0].Lv, 10);
  EXPECT_EQ(g.registry.weapon_m->weapons[1].Lv, 5);
  for (int i = 2; i < weapons; i++) EXPECT_EQ(g.registry.weapon_m->weapons[size_t(i)].Lv, 0) << i;
  EXPECT_EQ(g.registry.weapon_m->Selected_num,
            1);  // the highest owned weapon, not one past the table
  EXPECT_EQ(g.registry.upgrade_m->Upgrade_list[0].Lv, g.registry.upgrade_m->Upgrade_list[0].Max_lv);
  EXPECT_EQ(g.registry.upgrade_m->Upgrade_list[1].Lv, g.registry.upgrade_m->Upgrade_list[1].Max_lv);
  EXPECT_EQ(g.registry.upgrade_m->Upgrade_list[2].Lv, 0);
  EXPECT_EQ(g.registry.inforce_m->inforce_list[0].Lv, g.registry.inforce_m->inforce_list[0].MaxLv);
  for (int i = 1; i < kInforceCount; i++)
    EXPECT_EQ(g.registry.inforce_m->inforce_list[size_t(i)].Lv, 0);
  ASSERT_EQ(g.registry.mine_m->Ore_Accum.size(), g.registry.mine_m->Ore_name.size());
  EXPECT_EQ(g.registry.mine_m->Ore_Accum[0], 4);
  EXPECT_EQ(g.registry.mine_m->Ore_Accum.back(), 0);
  EXPECT_EQ(g.registry.mine_m->OreAccumBonus_Get.size(), g.registry.mine_m->Ore_name.size());
  ASSERT_EQ(g.registry.drone_m->Selected_Item.size(), size_t(Drone_manager::kSlots));
  EXPECT_EQ(g.registry.drone_m->Selected_Item[0], (Item_inform{Drone_type::Cannon, 2, 3}));
  EXPECT_EQ(g.registry.drone_m->Selected_Item[4].type, Drone_type::Null);
  EXPECT_EQ(g.registry.drone_m->Slot_Unlock, (std::vector<bool>{true, true, false, false, false}));
  // The game plays on with the fitted tables.
  headless::RunSeconds(s->game(), 1.0);
  EXPECT_EQ(SaveData::Capture(s->game().registry).Weapon_Lv.size(), size_t(weapons));
}

// A selected weapon the player does not own would fire at its full damage, and the next save
// would keep it: the selection falls back to the highest owned weapon.
TEST(SaveFileTest, SelectedWeaponFallsBackToAnOwnedOne) {
  const struct {
    int selected;
    std::vector<int> levels;
    int expected;
  } cases[] = {
      {99, {10, 5}, 1},   // beyond the table
      {-1, {10, 5}, 1},   // below it
      {3, {10, 5}, 1},    // in the table, not owned
      {0, {10, 5}, 0},    // owned: kept
      {1, {10, 5}, 1},    // owned: kept
      {2, {0, 0, 0}, 0},  // nothing owned: the first weapon
      {4, {10, 10, 10, 0, 2}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    TempDir dir;
    WriteText(dir.save_file(), RecordText([&](OrderedJson& j) {
                std::vector<int> levels = c.levels;
                j["Weapon_Lv"] = levels;
                j["Selected_num"] = c.selected;
              }));
    auto s = StartGame(dir.path());
    ASSERT_TRUE(s);
    GameScene& g = s->game();
    EXPECT_EQ(g.registry.weapon_m->Selected_num, c.expected);
    EXPECT_EQ(g.registry.player->Weapon_num, c.expected);
    EXPECT_EQ(SaveData::Capture(g.registry).Selected_num, c.expected);
  }
}

TEST(SaveFileTest, LoadRestartsTicketRegeneration) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  const Script_manager& game = s->game().registry;
  Ticket* tickets[] = {game.inf_m->ticket, game.goldbox_m->ticket, game.monster_m->ticket};
  for (Ticket* t : tickets) t->Ticket_now = 1;
  headless::RunSeconds(s->game(), 3.0);
  ASSERT_GT(tickets[0]->Ticket_cool_now, 2.f);
  SaveData d = SaveData::Capture(s->game().registry);
  d.Inf_Ticket = 4;
  d.GoldBox_Ticket = 0;
  d.Monster_Ticket = 2;
  LoadData::Load(s->game().registry, d);
  const int expected[] = {4, 0, 2};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(tickets[i]->Ticket_now, expected[i]) << i;
    EXPECT_EQ(tickets[i]->Ticket_cool_now, 0.f) << i;
  }
}

// A record built in code may carry no drone table; the drones keep the one in play.
TEST(SaveFileTest, RecordWithoutADroneTableKeepsTheTableInPlay) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  const std::vector<Drone_Inform> before = g.registry.drone_m->Drone_s;
  SaveData d = SaveData::Capture(s->game().registry);
  d.Drone_s.clear();
  d.DroneSelected_Item = {{Drone_type::Cannon, 2, 3}};
  LoadData::Load(s->game().registry, d);
  EXPECT_EQ(g.registry.drone_m->Drone_s, before);
  EXPECT_EQ(g.registry.drone_m->Selected_Gasu_return(), 1);
  headless::RunSeconds(s->game(), 0.1);
}

TEST(SaveFileTest, FailedWritesKeepThePreviousFileAndAlertOnce) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  headless::RunSeconds(s->game(), 5.1);
  const std::string before = ReadText(dir.save_file());
  ASSERT_FALSE(before.empty());
  {
    test_support::BlockedSaves blocked(dir.path());
    s->game().registry.gamemanager->Get_RealGold(5);
    headless::RunSeconds(s->game(), 5.0);
    EXPECT_EQ(ShownAlerts(s->game()).size(), 1u);
    headless::RunSeconds(s->game(), 5.0);  // failing again: no second message
    EXPECT_TRUE(ShownAlerts(s->game()).empty());
  }
  EXPECT_EQ(ReadText(dir.save_file()), before);
  headless::RunSeconds(s->game(), 5.0);  // storage is back: saving resumes
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 5);
}

// The windowed game writes its autosaves on a worker thread: the file still lands every 5 s, a
// failure still alerts once, and a quit waits for the write in flight.
TEST(SaveFileTest, BackgroundAutosavesLandAndReportFailures) {
  TempDir dir;
  auto s = StartGame(dir.path());
  ASSERT_TRUE(s);
  s->game().saves->background = true;
  Gamemanager& gm = *s->game().registry.gamemanager;
  gm.Get_RealGold(7);
  headless::RunSeconds(s->game(), 5.1);
  ASSERT_TRUE(ReadSave(dir.save_file()));
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 7);

  {
    test_support::BlockedSaves blocked(dir.path());
    headless::RunSeconds(s->game(), 5.0);
    headless::RunSeconds(s->game(), 0.1);
    EXPECT_EQ(ShownAlerts(s->game()).size(), 1u);
  }
  gm.Get_RealGold(1);
  headless::RunSeconds(s->game(), 5.0);
  s->game().registry.ui_m->GameExit();  // waits for the autosave, then writes the final record
  EXPECT_EQ(ReadSave(dir.save_file())->Gold, 8);
}

}  // namespace
