#include "sim/strategy.h"

#include <array>

#include "core/gamemanager.h"
#include "progression/upgrade_manager.h"
#include "sim/bot.h"

namespace sim {

namespace {

// Gold upgrades by the strategy's rule: the damage upgrade first when others_share < 1.
void BuyUpgrades(Bot& bot, const Strategy& s) {
  if (s.others_share >= 1.0) {
    bot.BuyCheapestUpgrades(s.taps_per_look);
    return;
  }
  Upgrade_manager& u = *bot.game().registry.upgrade_m;
  for (int n = 0; n < s.taps_per_look; n++) {
    if (bot.BuyUpgrade(0)) continue;
    const BigNumber cap = u.Price_return(0) * BigNumber(s.others_share);
    bool bought = false;
    for (int i = 1; i < 3 && !bought; i++) bought = u.Price_return(i) < cap && bot.BuyUpgrade(i);
    if (!bought) break;
  }
}

// Rebirth once the payout is worth it: against the ruby earned so far, and at least min_payout.
void MaybeRebirth(Bot& bot, const Strategy& s) {
  if (s.rebirth_ratio <= 0.0) return;
  const Gamemanager& gm = *bot.game().registry.gamemanager;
  const BigNumber payout = bot.RebirthPayout();
  BigNumber threshold = gm.ALL_Accum_Ruby * BigNumber(s.rebirth_ratio);
  if (threshold < BigNumber(s.min_payout)) threshold = BigNumber(s.min_payout);
  if (payout >= threshold) bot.Rebirth();
}

// Each mode in turn, one run every challenge_every seconds when a ticket is left.
void TakeChallengeTurn(Bot& bot, const Strategy& s) {
  if (s.challenge_every <= 0.0 || bot.seconds_played() < bot.notes.next_challenge) return;
  static constexpr GameMode kModes[] = {GameMode::Infinite, GameMode::GoldBox, GameMode::Boss};
  for (int tries = 0; tries < 3; tries++) {
    GameMode mode = kModes[bot.notes.next_mode];
    bot.notes.next_mode = (bot.notes.next_mode + 1) % 3;
    if (bot.StartChallenge(mode)) break;
  }
  bot.notes.next_challenge = bot.seconds_played() + s.challenge_every;
}

// While drones wait for a slot, dia go to the next slot first and to draws only beyond its price.
// Drones are looked after when new ones came, when a slot can be opened, and once a minute for
// what fused.
void LookAfterDrones(Bot& bot) {
  const int slot = bot.NextSlotPrice();
  const bool waiting = slot > 0 && bot.IdleDrones() > 0;
  const bool drew = bot.DrawDrones(waiting ? slot : 0) > 0;
  if (drew || (waiting && bot.game().registry.gamemanager->Dia >= slot) ||
      bot.seconds_played() >= bot.notes.next_drone_care) {
    bot.ManageDrones(0);
    bot.notes.next_drone_care = bot.seconds_played() + 60.0;
  }
}

// One look at the screen, as the strategy's numbers say: the free bonuses, the deepest mine
// open, gold upgrades, then rebirth and ruby, dia, and a challenge run when one is due.
void Standard(Bot& bot, const Strategy& s) {
  bot.ClaimBonuses();
  bot.EnterBestMine();
  BuyUpgrades(bot, s);
  if (s.rebirth_ratio > 0.0) {
    MaybeRebirth(bot, s);
    bot.BuyWeapons(s.taps_per_look);
  }
  if (s.buy_inforce) bot.BuyInforce(0, s.taps_per_look);
  if (s.collect_drones) LookAfterDrones(bot);
  TakeChallengeTurn(bot, s);
}

const std::array<Strategy, 7> kStrategies = {{
    {.name = "greedy",
     .about = "always the cheapest affordable gold upgrade; never rebirths",
     .policy = Standard},
    {.name = "damage",
     .about = "the damage upgrade first; others only below a tenth of its price",
     .others_share = 0.1,
     .policy = Standard},
    {.name = "rebirth",
     .about = "cheapest upgrades; rebirths once the payout doubles the ruby earned",
     .rebirth_ratio = 1.0,
     .min_payout = 10.0,
     .buy_inforce = true,
     .policy = Standard},
    {.name = "challenge",
     .about = "as rebirth, plus a challenge run every 3 minutes, each mode in turn",
     .rebirth_ratio = 1.0,
     .min_payout = 10.0,
     .challenge_every = 180.0,
     .buy_inforce = true,
     .policy = Standard},
    {.name = "drones",
     .about = "as challenge, but every dia goes to drone slots and draws, drones fused and placed",
     .rebirth_ratio = 1.0,
     .min_payout = 10.0,
     .challenge_every = 180.0,
     .collect_drones = true,
     .policy = Standard},
    {.name = "casual",
     .about = "as challenge, in sessions of 5 to 20 minutes with the game closed in between",
     .rebirth_ratio = 1.0,
     .min_payout = 10.0,
     .challenge_every = 180.0,
     .buy_inforce = true,
     .session_min = 5.0,
     .session_max = 20.0,
     .policy = Standard},
    {.name = "careless",
     .about = "as challenge, but looks every 6 s, taps at most 3 times a look and misses half "
              "the offers",
     .rebirth_ratio = 1.0,
     .min_payout = 10.0,
     .challenge_every = 180.0,
     .buy_inforce = true,
     .decide_every = 6.0,
     .taps_per_look = 3,
     .miss_offers = 0.5,
     .policy = Standard},
}};

}  // namespace

std::span<const Strategy> Strategies() { return kStrategies; }

const Strategy* FindStrategy(const std::string& name) {
  for (const Strategy& s : kStrategies)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace sim
