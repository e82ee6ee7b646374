// Upgrades, weapons, reinforcement, rebirth and the power rating on the real scene, driven
// through the same buttons and console a player uses.
#include <gtest/gtest.h>

#include <cmath>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "progression/inforce_manager.h"
#include "progression/price_look.h"
#include "progression/rebirth.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

namespace {

using test_support::N;
using test_support::StartGame;

// Each test starts a fresh game, puts the managers into a known state by assigning currencies or
// levels directly, then buys either through a console click or by calling the manager. It then
// checks the manager's numbers against what the cards and labels show. Cards and labels are
// redrawn as frames run, so a test that changes a currency must run a frame before it reads them.
// The sections follow the order of dependence: upgrades, weapons, reinforcement, rebirth, the
// power rating built from them, and a restart that reloads them.
class ProgressionTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // next line would run frames on a game that may not exist.
    if (HasFatalFailure()) return;
    Frames(1);
  }

  // The assertion leaves only this helper when a command fails. The calling test is marked failed
  // but carries on with its next statement.
  void Console(const std::string& lines) {
    auto r = test_support::Run(*session, lines);
    ASSERT_EQ(r.failures, 0) << r.err;
  }
  // The count is cumulative, so tests take it before an action and compare the difference.
  int UpgradeSounds() const { return Plays(SFX_type::Upgrade); }
  Ingame_Upgrade& Card(int slot) { return *g->registry.upgrade_m->Upgrade_ui[size_t(slot)]; }
  void OpenWeapons() { Console("click UI/Mine/Hud/Menu/Weapons\nrun 0.05\n"); }
  std::string UpgradePath(int slot) {
    return "UI/Mine/Hud/Upgrades/Upgrade" + std::to_string(slot);
  }
};

// ---- upgrades

TEST_F(ProgressionTest, UpgradeTablesHoldTheirListedValues) {
  const Upgrade_manager& u = *g->registry.upgrade_m;
  const char* prices[] = {"200", "210", "221", "233", "245", "258"};
  // The index is the current level, so entry 0 is the price of going from level 0 to level 1.
  for (int lv = 0; lv < 6; lv++) EXPECT_EQ(u.Price_Balance[size_t(lv)], N(prices[lv])) << lv;
  EXPECT_EQ(u.Price_Balance[10], N("334"));
  EXPECT_EQ(u.Price_Balance[20], N("564"));
  // The expected text keeps the long tail on purpose: the table entry is compared exactly, and
  // 1.015 would be a different number.
  EXPECT_EQ(u.Power_balance[1], N("1.0149999999999999"));
  EXPECT_EQ(u.Gold_balance[2], N("1.0201"));
  EXPECT_EQ(u.Price_Balance.size(), size_t(Upgrade_manager::kTableSize));
  struct {
    int lv;
    float value;
  } speeds[] = {{0, 1.f}, {1, 0.98812f}, {10, 0.88741f}, {100, 0.30603f}, {500, 0.012366f}};
  for (auto s : speeds) EXPECT_NEAR(u.Speed_balance[size_t(s.lv)], s.value, 2e-5f) << s.lv;
  EXPECT_NEAR(u.Power_balance[100].ToDouble(), 4.43205, 1e-5);
  EXPECT_NEAR(u.Gold_balance[500].ToDouble(), 144.773, 1e-3);
}

TEST_F(ProgressionTest, ExactGoldFillsTheGaugeAndBuysDownToZero) {
  // 200 is exactly the level 0 price, the boundary where the gauge reads 200 / 200 = 1 and the
  // purchase leaves nothing.
  gm->Gold = N("200");
  Frames(1);
  EXPECT_FLOAT_EQ(Card(0).Fill->fill(), 1.f);
  EXPECT_TRUE(Card(0).Upgrade_obj->activeSelf());
  EXPECT_FALSE(Card(1).Upgrade_obj->activeSelf() && gm->Gold < N("200"));
  // The short run after the click lets the gauge catch up with the spent gold: 0 of the next
  // price, 210, gives a fill of 0.
  Console("click " + UpgradePath(0) + "\nrun 0.05\n");
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[0].Lv, 1);
  EXPECT_EQ(gm->Gold, N("0"));
  EXPECT_EQ(Card(0).Lv_txt->text, "Lv.1");
  EXPECT_EQ(Card(0).Price_txt->text, "<sprite=0>210");
  EXPECT_FLOAT_EQ(Card(0).Fill->fill(), 0.f);
  EXPECT_FALSE(Card(0).Upgrade_obj->activeSelf());
}

TEST_F(ProgressionTest, UpgradeRaisesThePlayersDamage) {
  BigNumber before = g->registry.player->Damage;
  gm->Gold = N("1e6");
  g->registry.upgrade_m->Upgrade(0);
  EXPECT_GT(g->registry.player->Damage, before);
  // Level 1 multiplies damage by about 1.015 and drops the fraction, so the expected value is
  // truncated and not rounded.
  EXPECT_EQ(g->registry.player->Damage.ToDouble(),
            std::trunc(before.ToDouble() * 1.015));  // whole hits
}

TEST_F(ProgressionTest, TapBuysOneLevelWithoutARepeat) {
  gm->Gold = N("1e9");
  // A tap: pointer down, up within half a second, then the click.
  Console("press " + UpgradePath(1) + "\nrun 0.3\nrelease " + UpgradePath(1) + "\nclick " +
          UpgradePath(1) + "\nrun 1\n");
  // The press alone buys nothing within 0.3 s; the one level comes from the click. The full second
  // run afterwards would expose a repeat that the release had failed to cancel.
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[1].Lv, 1);
  EXPECT_FALSE(g->registry.upgrade_m->Upgrade_list[1].Upgrade_Btn_Press);
}

TEST_F(ProgressionTest, HoldRepeatsEveryFiftiethOfASecondAfterHalfASecond) {
  gm->Gold = N("1e9");
  int sounds = UpgradeSounds();
  Console("press " + UpgradePath(2) + "\nrun 0.45\n");
  // At 0.45 s the hold is still inside its half-second wait, so neither a level nor a sound is due
  // yet.
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[2].Lv, 0);
  Console("run 0.6\n");
  // About 0.55 s of repeat steps at one per 0.05 s (frames are a sixtieth, so 10 or 11), each
  // with one sound and, with this much gold, several levels.
  int steps = UpgradeSounds() - sounds;
  // The bounds allow one step either side of the expected 10 or 11, so frame rounding does not
  // break the test.
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 12);
  int lv = g->registry.upgrade_m->Upgrade_list[2].Lv;
  EXPECT_GT(lv, steps);
  Console("release " + UpgradePath(2) + "\nrun 1\n");
  // Gold is still plentiful here, so an unchanged level shows that the release ended the repeat,
  // not a lack of money.
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[2].Lv, lv);
}

// With 10 gold against a price of 200, the repeat fires once after the wait, plays its sound, buys
// nothing and clears the pressed flag. The release never comes, so that flag is what ends the
// routine.
TEST_F(ProgressionTest, HoldWithTooLittleGoldRunsOneEmptyRepeat) {
  gm->Gold = N("10");
  int sounds = UpgradeSounds();
  g->registry.upgrade_m->Ingame_Upgrade_Btn_Down(0);
  Console("run 0.6\n");
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[0].Lv, 0);
  EXPECT_FALSE(g->registry.upgrade_m->Upgrade_list[0].Upgrade_Btn_Press);
  EXPECT_EQ(UpgradeSounds(), sounds + 1);
  // A second more without a further sound shows that the routine has stopped and is not spinning
  // on an unaffordable price.
  Console("run 1\n");
  EXPECT_EQ(UpgradeSounds(), sounds + 1);
}

// A repeat step buys a fiftieth of the affordable count, rounded down but at least one: 49 / 50
// gives 0 and is raised to 1, 120 / 50 gives 2, and 10000 / 50 gives 200.
TEST_F(ProgressionTest, RepeatStepBuysOneLevelPerFiftyAffordable) {
  Upgrade_manager& u = *g->registry.upgrade_m;
  // Gold equal to the price of level k covers exactly k levels from level 0 (prices rise).
  struct {
    int covered;
    int bought;
  } cases[] = {{49, 1}, {50, 1}, {120, 2}, {10000, 200}};
  for (auto c : cases) {
    u.Upgrade_list[0].Lv = 0;
    // The maximum also caps the affordable count, so it must be at least the largest case, 10000.
    u.Upgrade_list[0].Max_lv = 10000;
    // The count goes by each level's own price, not the running total. Gold of 210, the second
    // price, would count as two levels although both together cost 410.
    gm->Gold = u.Price_Balance[size_t(c.covered - 1)];
    // This must hold before the step is tried, because the expected purchase is derived from the
    // count.
    ASSERT_EQ(u.Upgrade_lv_caculate(0), c.covered) << c.covered;
    u.Upgrade_Many(0);
    EXPECT_EQ(u.Upgrade_list[0].Lv, c.bought) << c.covered;
  }
}

TEST_F(ProgressionTest, ReachingMaxInARepeatShowsMaxAndStops) {
  Upgrade_manager& u = *g->registry.upgrade_m;
  u.Upgrade_list[1].Max_lv = 3;
  gm->Gold = N("1e12");
  // Gold would cover far more than three levels; the count stops at the levels left before the
  // maximum.
  EXPECT_EQ(u.Upgrade_lv_caculate(1), 3);
  for (int step = 0; step < 3; step++) u.Upgrade_Many(1);  // 3 affordable: one level a step
  EXPECT_EQ(u.Upgrade_list[1].Lv, 3);
  EXPECT_EQ(Card(1).Price_txt->text, "<sprite=0> Max");
  EXPECT_EQ(Card(1).Lv_txt->text, "Lv.3");
  EXPECT_EQ(u.Upgrade_lv_caculate(1), 0);
  Frames(2);  // the gold watcher leaves a card at its maximum alone
  EXPECT_FLOAT_EQ(Card(1).Fill->fill(), 0.f);
  EXPECT_FALSE(Card(1).Upgrade_obj->activeSelf());
  // Both ways of buying, the single upgrade and the repeat step, must leave the gold alone once
  // the maximum is reached.
  BigNumber gold = gm->Gold;
  u.Upgrade(1);
  u.Upgrade_Many(1);
  EXPECT_EQ(gm->Gold, gold);
}

// ---- weapons

TEST_F(ProgressionTest, WeaponTablesFormOneLadder) {
  const Weapon_manager& w = *g->registry.weapon_m;
  const char* damage[] = {"50", "75", "100", "130", "170", "210"};
  const char* price[] = {"100", "230", "420", "680", "1000", "1400"};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(w.Damage_Balance[size_t(i)], N(damage[i])) << i;
    EXPECT_EQ(w.Price_Balance[size_t(i)], N(price[i])) << i;
  }
  EXPECT_EQ(w.Damage_Balance[10], N("590"));
  EXPECT_EQ(w.Damage_Balance[11], N("720"));
  EXPECT_EQ(w.Damage_Balance.size(), 10 * w.weapons.size() + 1);
}

TEST_F(ProgressionTest, NewGameHoldsWeaponZeroSelected) {
  EXPECT_EQ(g->registry.weapon_m->weapons[0].Lv, 1);
  EXPECT_EQ(g->registry.weapon_m->Selected_num, 0);
  EXPECT_EQ(g->registry.player->Damage.ToDouble() > 0, true);
}

TEST_F(ProgressionTest, BuyingTheNextWeaponFollowsTheLadder) {
  Weapon_manager& w = *g->registry.weapon_m;
  Weapon_Card& next = *w.Weapon_cards[1];
  OpenWeapons();
  EXPECT_FALSE(next.Phrase_obj->activeInHierarchy());  // buy control unusable until weapon 0 tops
  gm->Ruby = N("1e9");
  // Weapon 0 starts at level 1, so nine upgrades bring it to 10, the level that opens the next
  // weapon.
  for (int lv = 1; lv < 10; lv++) w.Weapon_Upgrade(0);
  ASSERT_EQ(w.weapons[0].Lv, 10);
  EXPECT_TRUE(w.Weapon_cards[0]->Max_obj->activeInHierarchy());
  EXPECT_TRUE(next.Phrase_obj->activeInHierarchy());
  // Weapon 1 is still at level 0, so its purchase price is entry 10 x 1 + 0 of the shared table.
  EXPECT_EQ(w.Price_return(1), w.Price_Balance[10]);
  EXPECT_EQ(next.Phrase_txt->text,
            "<sprite=2>" + Gamemanager::BigNumber_change(w.Price_Balance[10]));

  // Taken after the nine upgrades, so that the difference below is the price of weapon 1 alone.
  BigNumber ruby = gm->Ruby;
  Console("click UI/Mine/WeaponPopup/Frame/Weapon1/Locked/Buy/Button\nrun 0.05\n");
  EXPECT_EQ(w.weapons[1].Lv, 1);
  EXPECT_EQ(gm->Ruby, ruby - w.Price_Balance[10]);
  EXPECT_EQ(w.Damage_return(1), N("720"));
  EXPECT_TRUE(next.Select_obj->activeInHierarchy());
}

TEST_F(ProgressionTest, WeaponPurchaseFailsQuietly) {
  Weapon_manager& w = *g->registry.weapon_m;
  // One ruby short is the closest failing amount, so a comparison that is off by one would show
  // here.
  gm->Ruby = N("229");  // weapon 0's next level costs 230
  w.Weapon_Upgrade(0);
  EXPECT_EQ(w.weapons[0].Lv, 1);
  EXPECT_EQ(gm->Ruby, N("229"));
  w.Weapon_Select(3);  // not owned
  EXPECT_EQ(w.Selected_num, 0);
}

TEST_F(ProgressionTest, SelectingAWeaponChangesWhatThePlayerFires) {
  Weapon_manager& w = *g->registry.weapon_m;
  OpenWeapons();
  gm->Ruby = N("1e12");
  for (int i = 0; i < 10; i++) w.Weapon_Upgrade(0);
  w.Weapon_Upgrade(1);
  // Buying a weapon and selecting it are separate steps; a selection is refused while the weapon
  // is not owned, as the test above checks.
  w.Weapon_Select(1);
  EXPECT_EQ(w.Selected_num, 1);
  EXPECT_TRUE(w.Weapon_cards[1]->Selected_obj->activeInHierarchy());
  EXPECT_FALSE(w.Weapon_cards[0]->Selected_obj->activeInHierarchy());
  EXPECT_EQ(w.Weapon_cards[1]->Panel_img->color, w.Weapon_cards[1]->colors[1]);
  // The player takes the blast range from the selected weapon, so this proves that the choice
  // reaches combat and not only the cards.
  EXPECT_FLOAT_EQ(g->registry.player->Boom_range, float(w.weapons[1].Boom_Range));
}

TEST_F(ProgressionTest, WeaponPriceTurnsRedWhenRubyFallsShort) {
  Console("click UI/Mine/Hud/Menu/Weapons\nrun 0.05\n");
  TextLabel& price = *g->registry.weapon_m->Weapon_cards[0]->Price_txt;
  EXPECT_EQ(price.text, "<sprite=2>230");
  EXPECT_NE(price.color, Color(1.f));  // no ruby yet
  Console("give ruby 230\nrun 0.05\n");
  EXPECT_EQ(price.color, Color(1.f));
  Console("click UI/Mine/WeaponPopup/Frame/Weapon0/Owned/Upgrade\nrun 0.05\n");
  EXPECT_EQ(g->registry.weapon_m->weapons[0].Lv, 2);
  // The purchase spent all 230 ruby, so the next level's price is out of reach and the colour must
  // turn again without the popup being reopened.
  EXPECT_NE(price.color, Color(1.f));
}

// Three kinds of card must mark an unaffordable price in the same way. Each case uses a currency
// of its own, so what one case gives cannot make another affordable.
TEST_F(ProgressionTest, APriceOutOfReachReadsSoOnEveryCardKind) {
  OpenWeapons();
  struct Case {
    const char* name;
    // The two gifts add up: 150 + 60 gold passes 200, 60 + 40 dia meets 100, and 200 + 30 ruby
    // meets 230.
    const char *short_of, *enough;  // console lines that leave the price out of reach, in reach
    TextLabel* price;
    Color own;  // the price's colour when affordable
    // Null for the upgrade card, where only the price colour is checked; the button checks below
    // pass over it.
    Image* button;
  };
  Inforce_Card& inforce = *g->registry.inforce_m->Cards[0];
  TextLabel* weapon_price = g->registry.weapon_m->Weapon_cards[0]->Price_txt;
  const Case cases[] = {
      {"upgrade card", "give gold 150", "give gold 60", Card(0).Price_txt, Card(0).Price_color,
       nullptr},
      {"reinforcement", "give dia 60", "give dia 40", inforce.Price_txt, Color(1.f),
       inforce.Buy_img},
      {"weapon", "give ruby 200", "give ruby 30", weapon_price, Color(1.f),
       weapon_price->gameObject()->parent()->GetComponent<Image>()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.price) << c.name;
    Console(std::string(c.short_of) + "\nrun 0.05\n");
    EXPECT_EQ(c.price->color, kPriceShort) << c.name;
    EXPECT_TRUE(!c.button || c.button->color.a < 0.5f) << c.name << ": the button is not faded";
    Console(std::string(c.enough) + "\nrun 0.05\n");
    EXPECT_EQ(c.price->color, c.own) << c.name;
    EXPECT_TRUE(!c.button || c.button->color.a == 1.f) << c.name << ": the button stays faded";
  }
  // If the card's own colour equalled the warning colour, the checks above could not tell the two
  // states apart.
  EXPECT_NE(Card(0).Price_color, kPriceShort);
}

TEST_F(ProgressionTest, EveryWeaponFigureHasItsOwnCaption) {
  UiInput ui(g->scene);
  for (const Weapon_Card* card : g->registry.weapon_m->Weapon_cards) {
    std::vector<std::string> captions;
    for (const TextLabel* figure : {card->Damage_txt, card->Speed_txt, card->Boom_txt}) {
      // The caption is the label that shares the figure's line, left of it.
      Rect fr = ui.RectOf(*figure->gameObject());
      const TextLabel* caption = nullptr;
      for (const Transform* t : figure->gameObject()->parent()->transform().children()) {
        const TextLabel* l = t->gameObject()->GetComponent<TextLabel>();
        Rect r = ui.RectOf(*t->gameObject());
        // Two labels count as one line when their centres differ by less than one unit in height;
        // the left edge then separates caption from figure. The figure itself is among the
        // children and must be skipped.
        if (l && l != figure && std::abs(r.center().y - fr.center().y) < 1.f && r.x < fr.x)
          caption = l;
      }
      ASSERT_NE(caption, nullptr) << card->num;
      EXPECT_FALSE(caption->text.empty());
      captions.push_back(caption->text);
    }
    EXPECT_NE(captions[0], captions[1]);
    EXPECT_NE(captions[1], captions[2]);
    EXPECT_NE(captions[0], captions[2]);
  }
}

TEST_F(ProgressionTest, WithEveryWeaponAtTheTopNoCardOffersAPurchase) {
  Weapon_manager& w = *g->registry.weapon_m;
  OpenWeapons();
  for (Weapon_array& a : w.weapons) a.Lv = 10;
  // The levels were written straight into the list, past the purchase code, so the cards must be
  // reloaded to show them.
  w.First_reload();
  for (Weapon_Card* card : w.Weapon_cards) {
    EXPECT_FALSE(card->Upgrade_obj->activeInHierarchy());
    EXPECT_FALSE(card->Locked_obj->activeInHierarchy());
    EXPECT_TRUE(card->Max_obj->activeInHierarchy());
  }
  // With nothing left to buy the answer must still be a valid weapon index, not one past the last
  // card.
  EXPECT_EQ(w.Current_weapon(), 0);
}

// ---- reinforcement

TEST_F(ProgressionTest, ReinforcementValueTables) {
  struct {
    Inforce_Type type;
    int values[5];
  } cases[] = {
      {Inforce_Type::Power, {0, 2, 6, 12, 20}},          {Inforce_Type::AtkSpeed, {0, 2, 4, 6, 8}},
      {Inforce_Type::Gold, {0, 2, 6, 12, 20}},           {Inforce_Type::Cri, {0, 4, 8, 12, 16}},
      {Inforce_Type::CriDmg, {150, 156, 165, 177, 192}}, {Inforce_Type::Speed, {0, 3, 6, 9, 12}}};
  const Inforce_manager& m = *g->registry.inforce_m;
  for (auto& c : cases) {
    const Inforce_inform& s = m.inforce_list[size_t(c.type)];
    // The loop below reads levels 0 to 4, so a shorter table must stop the test before it is
    // indexed out of range.
    ASSERT_GE(s.MaxLv, 4);
    EXPECT_EQ(s.Value_balance.size(), size_t(s.MaxLv) + 1);
    for (int lv = 0; lv < 5; lv++) EXPECT_EQ(s.Value_balance[size_t(lv)], c.values[lv]);
  }
  // Prices come from one table shared by the stats, while each stat has its own values.
  EXPECT_GT(m.Price_balance.size(), size_t(m.inforce_list[0].MaxLv));
  EXPECT_EQ(m.Price_balance[0], 100);
  EXPECT_EQ(m.Price_balance[2], 200);
}

TEST_F(ProgressionTest, ReinforcementPurchaseThroughItsCard) {
  // Exactly the first price, so the purchase must succeed and leave 0. The value table gives 4 for
  // level 1, which the player holds as a chance of 0.04.
  gm->Dia = 100;
  Console(
      "click UI/Mine/Hud/Menu/Inforce\nrun 0.05\nclick UI/Mine/InforcePopup/Frame/Stat3/Buy\nrun "
      "0.05\n");
  EXPECT_EQ(gm->Dia, 0);
  EXPECT_EQ(g->registry.inforce_m->Lv_return(Inforce_Type::Cri), 1);
  EXPECT_FLOAT_EQ(g->registry.player->Cri_Per, 0.04f);
  Inforce_Card& card = *g->registry.inforce_m->Cards[3];
  EXPECT_EQ(card.Lv_txt->text, "Lv.1");
  EXPECT_EQ(card.Price_txt->text, "<sprite=1>150");
  EXPECT_NE(card.Price_txt->color, Color(1.f));  // 0 dia left
  Console("click UI/Mine/InforcePopup/Frame/Stat3/Buy\nrun 0.05\n");
  EXPECT_EQ(g->registry.inforce_m->Lv_return(Inforce_Type::Cri), 1);  // too little dia: nothing
  Console("give dia 150\nrun 0.05\n");
  EXPECT_EQ(card.Price_txt->color, Color(1.f));
}

TEST_F(ProgressionTest, ReinforcementAtMaxShowsMaxAndStops) {
  Inforce_manager& m = *g->registry.inforce_m;
  Inforce_inform& s = m.inforce_list[int(Inforce_Type::Speed)];
  s.Lv = s.MaxLv;
  // The level was set directly, so the card still shows the old one until it is reloaded.
  m.Card_ValueReload_All();
  Inforce_Card& card = *m.Cards[int(Inforce_Type::Speed)];
  EXPECT_EQ(card.Price_txt->text, "<sprite=1>Max");
  EXPECT_EQ(card.Value_txt->text, FormatPlaceholder(s.Value_str, s.Value_return()));
  gm->Dia = 1000000;
  m.Inforce_Upgrade(Inforce_Type::Speed);
  EXPECT_EQ(s.Lv, s.MaxLv);
  EXPECT_EQ(gm->Dia, 1000000);
}

TEST_F(ProgressionTest, CriticalDamageStartsAtTwoAndAHalfTimes) {
  EXPECT_EQ(g->registry.inforce_m->Value_return(Inforce_Type::CriDmg), 150);
  // The table value is a bonus in percent on top of the normal hit: 1 + 150 / 100 = 2.5.
  EXPECT_EQ(g->registry.player->Cri_Dmg, g->registry.player->Damage * N("2.5"));
}

// ---- rebirth

TEST_F(ProgressionTest, RebirthPayoutDependsOnHowGoldIsStored) {
  struct {
    const char* mantissa;
    int exponent;
    const char* pays;
  } cases[] = {{"0", 0, "0"},  {"100", 0, "10"},       {"1000", 0, "31"},
               {"1", 3, "30"}, {"4000000", 0, "2000"}, {"25", 4, "500"}};
  for (auto c : cases) {
    // FromParts fixes the mantissa and exponent separately, so two equal amounts can reach the
    // payout in different forms.
    gm->Accum_Gold = BigNumber::FromParts(c.mantissa, c.exponent).value();
    EXPECT_EQ(g->registry.rebirth->Get_RebirthValue(), N(c.pays))
        << c.mantissa << "e" << c.exponent;
  }
}

TEST_F(ProgressionTest, RebirthResetsGoldAndUpgradesAndPaysRuby) {
  gm->Gold = N("1e6");
  g->registry.upgrade_m->Upgrade(0);
  g->registry.upgrade_m->Upgrade(2);
  // Set directly so that the payout is known: the root of 100 is 10.
  gm->Accum_Gold = N("100");
  g->registry.mine_m->Game_Enter(0);
  Console("click UI/Mine/Hud/Menu/Rebirth\nrun 0.05\n");
  EXPECT_EQ(g->registry.rebirth->RebirthRuby_txt->text, "<sprite=2>10");
  Console(
      "click UI/Mine/RebirthPopup/Frame/Start\nclick UI/Mine/RebirthPopup/Frame/Start\nrun 1\n");
  EXPECT_FALSE(gm->is_gaming);
  EXPECT_TRUE(g->registry.rebirth->RebirthAnim_obj->activeSelf());
  // The first run stops at about 1 s, inside the animation; this one passes its end. Play must be
  // halted in between and resumed afterwards.
  Console("run 1.1\n");
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_FALSE(g->registry.rebirth->RebirthAnim_obj->activeSelf());
  EXPECT_EQ(gm->Ruby, N("10"));  // a second press during the animation pays nothing more
  EXPECT_EQ(gm->Gold, N("0"));
  EXPECT_EQ(gm->Accum_Gold, N("0"));
  for (int slot = 0; slot < 3; slot++) {
    EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[size_t(slot)].Lv, 0);
    EXPECT_EQ(Card(slot).Price_txt->text, "<sprite=0>200");
  }
  EXPECT_EQ(g->registry.mine_m->Stage_num, 0);
  EXPECT_FALSE(g->registry.ui_m->uiElements[0].popups[5].PopupObject->activeSelf());
}

TEST_F(ProgressionTest, RewardRebirthPaysThreeTimesWhatThePopupShows) {
  // Payouts whose triple has more digits than they do must not lose the last ones.
  struct {
    const char* accum;
    const char* shown;
    const char* pays;
  } cases[] = {
      {"100", "10", "30"}, {"16", "4", "12"}, {"1225", "35", "105"}, {"17000000", "4123", "12369"}};
  for (auto c : cases) {
    // Payouts add to the ruby held and a rebirth clears the accumulated gold, so both are set
    // again for each case.
    gm->Ruby = N("0");
    gm->Accum_Gold = N(c.accum);
    Console(
        "click UI/Mine/Hud/Menu/Rebirth\nrun 0.05\nclick UI/Mine/RebirthPopup/Frame/Triple\nrun "
        "2.5\n");
    EXPECT_EQ(g->registry.rebirth->RebirthRuby_txt->text,
              "<sprite=2>" + Gamemanager::BigNumber_change(N(c.shown)))
        << c.accum;
    // The popup label may be abbreviated, but the payment is exact: 4123 x 3 = 12369, a digit
    // longer than the amount shown.
    EXPECT_EQ(gm->Ruby, N(c.pays)) << c.accum;
  }
}

// ---- power rating and labels

TEST_F(ProgressionTest, PowerRatingAtCriticalChanceZeroAndOne) {
  Player& p = *g->registry.player;
  // At chance 0 each hit is a normal one and at chance 1 each is critical, so the rating depends
  // on a single damage value and can be compared exactly.
  for (float cri : {0.f, 1.f}) {
    p.Cri_Per = cri;
    // The chance was written directly to the player, so the rating has to be recalculated by hand.
    gm->Power_reload();
    BigNumber hit = cri == 0.f ? p.Damage : p.Cri_Dmg;
    EXPECT_EQ(gm->Player_Power, hit * BigNumber(p.Boom_range) / BigNumber(p.Max_Attack_cool));
    EXPECT_EQ(gm->Power, gm->Player_Power);  // every drone slot is empty
  }
}

TEST_F(ProgressionTest, CurrencyLabelsRedrawOnlyWhatChanged) {
  Frames(1);
  TextLabel& gold = *g->scene.Find("UI/Mine/Hud/Top/Gold")->GetComponent<TextLabel>();
  TextLabel& ruby = *g->scene.Find("UI/Mine/Hud/Top/Ruby")->GetComponent<TextLabel>();
  // A marker that a redraw would overwrite. It survives the next frame only if the ruby label is
  // left alone while gold changes.
  ruby.text = "untouched";
  gm->Gold = N("1234");
  Frames(1);
  EXPECT_EQ(gold.text, "1.23k");
  EXPECT_EQ(ruby.text, "untouched");
  gm->Dia = 77;
  Frames(1);
  EXPECT_EQ(g->scene.Find("UI/Mine/Hud/Top/Dia")->GetComponent<TextLabel>()->text, "77");
}

// ---- the loop survives a restart

TEST_F(ProgressionTest, ProgressIsRestoredAfterARestart) {
  gm->Gold = N("1e6");
  gm->Ruby = N("1e4");
  gm->Dia = 300;
  g->registry.upgrade_m->Upgrade(0);
  g->registry.upgrade_m->Upgrade(1);
  g->registry.weapon_m->Weapon_Upgrade(0);
  g->registry.inforce_m->Inforce_Upgrade(Inforce_Type::Gold);
  Console("save\n");
  // The old game must be gone before the new one opens the same directory; assigning directly
  // would have both alive at once.
  session.reset();
  session = StartGame(dir.path());
  // The old pointer refers to the destroyed game. The same goes for gm, which is not renewed here,
  // so the last check goes through the registry.
  g = &session->game();
  Frames(1);
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[0].Lv, 1);
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_list[1].Lv, 1);
  // Weapon 0 begins at level 1, so one upgrade is saved as 2, while upgrades and reinforcement
  // count from 0.
  EXPECT_EQ(g->registry.weapon_m->weapons[0].Lv, 2);
  EXPECT_EQ(g->registry.inforce_m->Lv_return(Inforce_Type::Gold), 1);
  EXPECT_EQ(g->registry.inforce_m->Cards[2]->Lv_txt->text, "Lv.1");
  EXPECT_EQ(g->registry.upgrade_m->Upgrade_ui[0]->Lv_txt->text, "Lv.1");
  EXPECT_EQ(g->registry.weapon_m->Weapon_cards[0]->Lv_txt->text, "Lv.2");
  // 300 less the 100 paid for the first reinforcement level, so the spending was saved along with
  // the level.
  EXPECT_EQ(g->registry.gamemanager->Dia, 200);
}

}  // namespace
