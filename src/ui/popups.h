// The popups of each mode, one table row per popup: the name the managers open it by (its index
// in the mode's popup list), the object the scene builder makes for it, its title, its size in
// canvas units and whether it holds the back key. The builder makes each mode's popups from its
// table, so a name and its panel cannot drift apart.
#pragma once

#include <iterator>
#include <span>

namespace popup {

enum Mine : int {
  MineSelect = 0,
  Weapons = 1,
  Drones = 2,
  BossStages = 3,
  Inforce = 4,
  Rebirth = 5,
  Collection = 6,
  Settings = 7,
  Shop = 8,
  Ranking = 9,  // a popup of its own: it never shares the rebirth popup's panel
  Buffs = 10,   // nor the buffs the collection's
};

// Infinite and GoldBox.
enum Run : int { Result = 0 };

enum Boss : int { Defeat = 0, Victory = 1 };

struct Kind {
  int index;
  const char* object;
  const char* title;
  float width, height;
  bool dont_escape = false;  // the end panels: the run's result stays until its own button
};

inline constexpr Kind kMine[] = {
    {MineSelect, "MinePopup", "광산 선택", 980.f, 1500.f},
    {Weapons, "WeaponPopup", "무기", 1000.f, 1560.f},
    {Drones, "DronePopup", "드론", 1000.f, 1500.f},
    {BossStages, "BossPopup", "보스 스테이지", 980.f, 1300.f},
    {Inforce, "InforcePopup", "강화", 980.f, 1400.f},
    {Rebirth, "RebirthPopup", "환생", 900.f, 1100.f},
    {Collection, "CollectionPopup", "광물 도감", 1000.f, 1600.f},
    {Settings, "SettingsPopup", "설정", 860.f, 900.f},
    {Shop, "ShopPopup", "상점", 980.f, 1400.f},
    {Ranking, "RankingPopup", "랭킹", 980.f, 1500.f},
    {Buffs, "BuffPopup", "버프", 900.f, 900.f},
};
inline constexpr Kind kInfinite[] = {
    {Result, "ResultPopup", "무한 모드 결과", 900.f, 1000.f, true}};
inline constexpr Kind kGoldBox[] = {{Result, "ResultPopup", "골드 박스 결과", 900.f, 1000.f, true}};
inline constexpr Kind kBoss[] = {
    {Defeat, "DefeatPopup", "패배", 900.f, 900.f, true},
    {Victory, "VictoryPopup", "승리", 900.f, 1120.f, true},
};
inline constexpr int kMineCount = int(std::size(kMine));

// A row's index is its place in the table: the popup list is addressed by position.
constexpr bool InIndexOrder(std::span<const Kind> table) {
  for (size_t i = 0; i < table.size(); i++) {
    if (table[i].index != int(i)) return false;
  }
  return true;
}
static_assert(InIndexOrder(kMine) && InIndexOrder(kInfinite) && InIndexOrder(kGoldBox) &&
              InIndexOrder(kBoss));
// Indices the game's rules fix.
static_assert(MineSelect == 0 && Weapons == 1 && Drones == 2 && BossStages == 3 && Shop == 8 &&
              Defeat == 0 && Victory == 1);

}  // namespace popup
