// The game-wide state: mode, whether a run is in progress, the three currencies with their
// lifetime totals and the power rating. The only place where currency amounts change; it applies
// the gold multipliers.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_mode.h"
#include "platform/big_number.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/widgets.h"

class UI_manager;
class Inforce_manager;
class Reward_manager;
class Upgrade_manager;
class SFX_manager;

class Gamemanager : public Component {
 public:
  static constexpr std::string_view mapBeforeDot = "ABCDEFGHIJ";
  static constexpr std::string_view mapAfterDot = "KLMNOPQRST";

  GameMode gameMode = GameMode::Mine;
  bool is_gaming = false;
  BigNumber Power;
  BigNumber Player_Power;
  TextLabel* Power_txt = nullptr;
  BigNumber Gold;
  BigNumber Accum_Gold;
  BigNumber Ruby;
  int Dia = 0;
  BigNumber ALL_Accum_Gold;
  BigNumber ALL_Accum_Ruby;
  std::vector<GameObject*> Map_objs;    // one world root per mode, by the mode's number
  FloatingText* text_system = nullptr;  // damage numbers
  FloatingText* gold_system = nullptr;  // gold numbers

  void Awake();
  void Start();

  // --- currencies: none checks the balance, none can fail --------------------------------
  void Get_Gold(const BigNumber& amount, Vec3 position);
  void Get_PureGold(const BigNumber& amount, Vec3 position);
  void Get_RealGold(const BigNumber& amount);
  void Get_Ruby(const BigNumber& amount);
  void Get_Dia(int n);
  void Lose_Gold(const BigNumber& amount);
  void Lose_Ruby(const BigNumber& amount);
  void Lose_Dia(int n);

  BigNumber Gold_Buff(const BigNumber& amount) const;
  static BigNumber CalculateGold(const BigNumber& health);
  void GameMode_Change(GameMode mode);
  void Power_reload();
  // Starts the autosave: a record of the game is saved every 5 seconds of play from now on.
  void Save_Start();
  void LateUpdate();

  // --- number display ------------------------------------------------------------------------
  static std::string BigNumber_change(const BigNumber& value);
  static std::string SpecialNumberConversion(std::string_view s);
  int Encry(const BigNumber& value) const;
  int Get_ALL_Gold() const;
  static BigNumber Uncry(int code);

  // --- area damage and floating numbers -----------------------------------------------------
  void Damage_Collider_list(std::span<Collider* const> coll, int num, const BigNumber& Damage,
                            std::string_view str, bool is_Cri);
  void Dmg_Txt_Spawn(Vec3 Pos, bool Is_Cri, std::string_view str);
  void Gold_Txt_Spawn(Vec3 Pos, std::string_view Gold_str);

 private:
  // An amount through Get_Gold, what the buffs made of it and its floating text. The ores of a
  // mine pay a handful of amounts and a late game breaks hundreds of ores a second: the last few
  // are kept, each with the buffs it was worked out under.
  struct GoldMemo {
    BigNumber amount, factor;  // the amount and the gold upgrade's table entry
    int inforce = 0;
    bool buff = false;
    BigNumber paid;
    std::string text;
    bool filled = false;
  };
  const GoldMemo& BuffedGold(const BigNumber& amount);
  static std::string GoldText(std::string_view gold_str);
  void EmitGoldText(Vec3 Pos, std::string_view text);
  void Credit(const BigNumber& amount);
  void AutoSave();
  void Report_Save(bool ok);

  UI_manager* ui_m = nullptr;
  Inforce_manager* inforce_m = nullptr;
  Reward_manager* reward_m = nullptr;
  Upgrade_manager* upgrade_m = nullptr;
  bool save_failed_ = false;
  std::array<GoldMemo, 8> gold_memo_;
  size_t gold_memo_next_ = 0;
};
