// What the three challenge runs (Infinite, GoldBox, Boss) share: the run clock with its bar and
// text, the steps of entering a run from the mine and of going back to it, and the end panel's
// triple bonus. Each mode's manager keeps its own entry points (Game_Enter, Game_End or
// Game_Win and Game_Fail, Game_Exit, Bonus_Get) and calls these for the steps they share.
#pragma once

#include <string>

#include "core/game_mode.h"
#include "platform/big_number.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;
class Ticket;
class Triple_Bonus;

namespace run_bonus {
// The end panel's bonus pays the run's gold and dia this many times over, once.
inline constexpr int kTimes = 3;
// The offer: its amounts on the panel, its button and `view` showing it. `dia_txt` may be null
// (no dia), as may `view`.
void Offer(GameObject* button, Triple_Bonus* view, TextLabel* gold_txt, TextLabel* dia_txt,
           const BigNumber& gold, int dia);
// Pays the bonus while it is on offer, takes the offer back and has `view` show what the totals
// really gained; false when it was not on offer (the grant arrives a frame after the press: a
// second press in that frame must not pay twice).
bool Take(GameObject* button, Triple_Bonus* view, Gamemanager& gm, const BigNumber& gold, int dia);
}  // namespace run_bonus

class TimedRun : public Component {
 public:
  float TimeLimit_now = 0.f;
  float TimeLimit_max = 0.f;  // scene data
  FillBar* Limit_Slider = nullptr;
  TextLabel* TimeLimit_txt = nullptr;
  Gamemanager* gamemanager = nullptr;
  Ticket* ticket = nullptr;
  Triple_Bonus* Bonus_view = nullptr;  // what the end panel's bonus paid, once it has

 protected:
  // Play starts in `mode`: its screen, world and music (GameMode_Change).
  void Run_Begin(GameMode mode);
  // The way back: the open popup closed, the mine entered again at the mine last played.
  void Run_ExitToMine();

  // The whole run's time, shown.
  void Clock_Start();
  // One fixed step off the clock; true once the time has run out.
  bool Clock_Step();
  // The bar's fill and the clock's text.
  void Clock_reload();
  // The text of `TimeLimit_now`: m : ss (exactly 0 gives none). Infinite stops its clock at
  // 0 : 00 instead.
  virtual std::string Clock_text() const;
};
