// Ore blocks in the real scene: damage and the shrinking column, destruction paying its gold
// through the multipliers exactly once, the collection count and its one-time bonus; the mines
// built on the ore tables, their cards and the entry into a mine.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "../integration/mining_game.h"
#include "core/gamemanager.h"
#include "platform/resources.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "rewards/reward_manager.h"
#include "scene/content.h"
#include "ui/ui_manager.h"

namespace {

// Each test starts from the first ore of the first spawned chunk, reset to kind 0 with 100 health
// and 50 gold. The damage figures and payouts in the tests below rest on those numbers.
class OreTest : public mining_test::MineGame {
 protected:
  void SetUp() override {
    MineGame::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so an empty neighbourhood is
    // reported here instead of being indexed on the next line.
    ASSERT_FALSE(mine().Spawned_Grid.empty());
    ore_ = mine().Spawned_Grid[0]->Ores[0];
    ore_->Init(0, BigNumber(100), BigNumber(50));
  }
  Gamemanager& gm() { return *game().registry.gamemanager; }
  float Height() const { return ore_->Ore_trans->localScale().y; }

  Ore* ore_ = nullptr;
};

TEST_F(OreTest, DamageShrinksTheColumnAndDestroysAtZero) {
  // The expected height is 0.35 for the empty column plus 1.65 times the share of health left.
  // With 40 of 100 taken, 0.35 + 1.65 * 0.6 = 1.34; untouched it is 2.
  const struct {
    int damage;
    float height;
    bool destroyed;
  } cases[] = {
      {0, 2.f, false},    {40, 0.35f + 1.65f * 0.6f, false}, {99, 0.35f + 1.65f * 0.01f, false},
      {100, 0.35f, true},  // exactly the remaining health is enough
      {250, 0.35f, true},  // never shorter than the empty column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    // Starting over per case matters because damage accumulates and a destroyed ore stays inactive
    // until Init.
    ore_->Init(0, BigNumber(100), BigNumber(50));
    ore_->Damaged(BigNumber(c.damage));
    // Health is not clamped: 250 damage on 100 health leaves -150. Only the column's height stops
    // at its minimum.
    EXPECT_EQ(ore_->Health_now, BigNumber(100 - c.damage));
    EXPECT_NEAR(Height(), c.height, 1e-5f);
    // Shrinking also lowers the centre, so that centre minus half the height stays at -0.5 and the
    // foot does not move: height 2 gives y 0.5, height 0.35 gives y -0.325.
    EXPECT_NEAR(ore_->Ore_trans->localPosition().y, (c.height - 1.f) * 0.5f, 1e-5f);
    EXPECT_EQ(ore_->is_Die, c.destroyed);
    EXPECT_EQ(ore_->gameObject()->activeSelf(), !c.destroyed);
  }
  // Init makes it whole again, in the atlas column of its kind.
  ore_->Init(3, BigNumber(800), BigNumber(190));
  EXPECT_FALSE(ore_->is_Die);
  EXPECT_TRUE(ore_->gameObject()->activeSelf());
  EXPECT_EQ(ore_->Health_now, BigNumber(800));
  EXPECT_FLOAT_EQ(Height(), 2.f);
  EXPECT_FLOAT_EQ(ore_->mesh->baseMapST.z, 3.f * Ore::kAtlasColumn);
}

TEST_F(OreTest, DestructionPaysGoldThroughTheMultipliers) {
  Upgrade_manager& up = *game().registry.upgrade_m;
  Inforce_inform& gold_inforce =
      game().registry.inforce_m->inforce_list[size_t(Inforce_Type::Gold)];
  // Paid is 50 times the upgrade factor, times 1 + percent / 100, times 3 under the buff. The last
  // case runs 50 * 3 = 150, 150 * 1.1 = 165, 165 * 3 = 495.
  const struct {
    int upgrade_factor;  // gold upgrade's table entry
    int inforce_percent;
    bool buff;
    int paid;
  } cases[] = {
      {1, 0, false, 50},  {1, 0, true, 150},  {2, 50, false, 150},
      {2, 50, true, 450}, {3, 10, true, 495},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paid);
    // The level is the index into the balance table, so level 7 and entry 7 have to be set
    // together. The same pairing holds for level 1 of the inforce below.
    up.Upgrade_list[2].Lv = 7;
    up.Gold_balance[7] = BigNumber(c.upgrade_factor);
    gold_inforce.Lv = 1;
    gold_inforce.Value_balance[1] = c.inforce_percent;
    game().registry.reward_m->is_GoldBuff = c.buff;
    // The three totals carry over from case to case, so each case compares against its own
    // snapshot.
    const BigNumber gold = gm().Gold, accum = gm().Accum_Gold, all = gm().ALL_Accum_Gold;

    ore_->Init(0, BigNumber(100), BigNumber(50));
    ore_->Damaged(BigNumber(100));
    EXPECT_EQ(gm().Gold, gold + BigNumber(c.paid));
    EXPECT_EQ(gm().Accum_Gold, accum + BigNumber(c.paid));
    EXPECT_EQ(gm().ALL_Accum_Gold, all + BigNumber(c.paid));
    EXPECT_EQ(gm().gold_system->lastText(), "+" + std::to_string(c.paid));
  }
}

TEST_F(OreTest, SecondDestructionPaysAndCountsNothing) {
  const int before = mine().Ore_Accum[0];
  // The fixture's ore has exactly 100 health, so this hit destroys it and the next one lands on an
  // ore that is already dead.
  ore_->Damaged(BigNumber(100));
  const BigNumber after_first = gm().Gold;
  ore_->Damaged(BigNumber(100));  // a second, overlapping blast in the same step
  EXPECT_EQ(gm().Gold, after_first);
  EXPECT_EQ(mine().Ore_Accum[0], before + 1);
}

TEST_F(OreTest, CollectionBonusIsPaidOnceAtTheGoal) {
  Ore_Sample& card = *mine().OreSample_list[0];
  // One short of the goal of 1000, which makes the fill 0.999 and leaves the last ore to a real
  // destruction below.
  mine().Ore_Accum[0] = 999;
  mine().SamplePanel_Open();
  EXPECT_FLOAT_EQ(card.Fill->fill(), 0.999f);
  EXPECT_TRUE(card.Slider_obj->activeSelf());

  // Not yet claimable: the touch opens the detail panel and pays nothing.
  const int dia = gm().Dia;
  // Both ways to the bonus are tried, the direct call and the card's touch, since each has to
  // refuse below the goal.
  mine().Bonus_Get(0);
  card.Touch();
  EXPECT_EQ(gm().Dia, dia);
  EXPECT_TRUE(mine().SamplePanel_obj->activeSelf());
  // The touch above opened the panel. It is closed here so that the later check, that a claiming
  // touch leaves it shut, does not see this one.
  mine().SamplePanel_obj->SetActive(false);

  // The thousandth ore; the card shows it the next time the panel opens.
  ore_->Damaged(BigNumber(100));
  EXPECT_EQ(mine().Ore_Accum[0], 1000);
  EXPECT_TRUE(card.Slider_obj->activeSelf());
  mine().SamplePanel_Open();
  EXPECT_FALSE(card.Slider_obj->activeSelf());
  EXPECT_TRUE(card.Reward_obj->activeSelf());
  EXPECT_FALSE(card.RewardGet_obj->activeSelf());

  card.Touch();
  EXPECT_EQ(gm().Dia, dia + Mine_manager::kCollectionBonus);
  EXPECT_TRUE(mine().OreAccumBonus_Get[0]);
  EXPECT_TRUE(card.RewardGet_obj->activeSelf());
  EXPECT_FALSE(card.Reward_obj->activeSelf());
  EXPECT_FALSE(mine().SamplePanel_obj->activeSelf());

  // Once the bonus is claimed, a touch goes back to opening the detail panel, and the count still
  // being at the goal earns nothing more.
  card.Touch();
  mine().Bonus_Get(0);
  EXPECT_EQ(gm().Dia, dia + Mine_manager::kCollectionBonus);
  EXPECT_TRUE(mine().SamplePanel_obj->activeSelf());
}

// --- mines ---------------------------------------------------------------------------------------

class MineTest : public mining_test::MineGame {
 protected:
  Gamemanager& gm() { return *game().registry.gamemanager; }
  Mine_Card& Card(size_t j) { return *mine().Mine_cards[j]; }
  static bool Shows(const GameObject* o) { return o->activeSelf(); }
};

TEST_F(MineTest, TablesAndCardsFollowTheOreKinds) {
  Mine_manager& m = mine();
  ASSERT_GE(m.Mine_cards.size(), 2u);
  // Mine j asks for the health of kind 3 * j + 1, the second of the kinds it shows.
  EXPECT_EQ(m.Mine_Balance[1], BigNumber(1600));  // the health of kind 4
  EXPECT_EQ(m.MineName_txt->text, m.Ore_name[4] + " 광산");
  for (size_t j = 0; j < m.Mine_cards.size(); j++) {
    SCOPED_TRACE(j);
    // The name and picture come from kind 3 * j + 4, the last kind the mine shows, not from the
    // kind that sets its requirement: mine 1 is named after kind 7 but measured by kind 4.
    EXPECT_EQ(m.Mine_name[j], m.Ore_name[3 * j + 4] + " 광산");
    EXPECT_EQ(Card(j).Name_txt->text, m.Mine_name[j]);
    EXPECT_EQ(Card(j).Power_txt->text, Gamemanager::BigNumber_change(m.Mine_Balance[j]));
    EXPECT_EQ(Card(j).Ore_img[0]->sprite, m.Ore_sprites[3 * j + 4]);
  }
  // The requirement is the second kind's health cut, not rounded, to two digits.
  m.Health_Balance[4] = BigNumber(1699);
  // Rounding would turn this into 13000 and the value above into 1700, so both inputs tell a cut
  // from a round.
  m.Health_Balance[7] = BigNumber(12999);
  // The edited health reaches the requirements and the card texts only through this reload.
  m.First_reload();
  EXPECT_EQ(m.Mine_Balance[1], BigNumber(1600));
  EXPECT_EQ(m.Mine_Balance[2], BigNumber(12000));
  EXPECT_EQ(Card(1).Power_txt->text, Gamemanager::BigNumber_change(BigNumber(1600)));
}

TEST_F(MineTest, ExactPowerOpensAMineOnEntryAndWhenTheSelectionOpens) {
  Mine_manager& m = mine();
  ASSERT_GE(m.Mine_cards.size(), 2u);
  // One below mine 1's requirement of 1600; the next step raises it to exactly that, which must be
  // enough.
  gm().Power = BigNumber(1599);
  m.Game_Enter(0);
  EXPECT_FALSE(m.Is_EnterAble(1));
  EXPECT_TRUE(Shows(Card(1).Locked_obj));
  EXPECT_FALSE(Shows(Card(1).Unlocked_obj));

  gm().Power = BigNumber(1600);
  EXPECT_TRUE(m.Is_EnterAble(1));
  EXPECT_TRUE(Shows(Card(1).Locked_obj));  // cards change on entry or when the selection opens
  m.MinePanel_Open();
  EXPECT_TRUE(game().registry.ui_m->IsPopupOpen(GameMode::Mine, 0));
  EXPECT_TRUE(Shows(Card(1).Unlocked_obj));
  EXPECT_FALSE(Shows(Card(1).Locked_obj));

  m.Game_Enter(0);
  EXPECT_FALSE(game().registry.ui_m->IsPopupOpen(GameMode::Mine, 0));
  EXPECT_FALSE(Shows(Card(1).Locked_obj));
  EXPECT_TRUE(Shows(Card(1).Unlocked_obj));
  EXPECT_TRUE(Shows(Card(0).Entered_obj));
  EXPECT_FALSE(Shows(Card(0).Enter_obj));
  EXPECT_TRUE(Shows(Card(1).Enter_obj));

  Card(1).Mine_Enter();
  EXPECT_EQ(m.Stage_num, 1);
  EXPECT_EQ(m.MineName_txt->text, m.Mine_name[1]);
  EXPECT_TRUE(Shows(Card(1).Entered_obj));
  EXPECT_FALSE(Shows(Card(1).Enter_obj));
  EXPECT_TRUE(Shows(Card(0).Enter_obj));
  // Mismatches are counted over the whole neighbourhood, hidden ores included, so a bad fill gives
  // one failure instead of one per ore.
  int wrong = 0;
  for (Ore_Grid* chunk : m.Spawned_Grid) {
    for (Ore* ore : chunk->Ores) {
      wrong += ore->Ore_num < 3 || ore->Ore_num > 7 ||
               ore->Health_max != m.Health_Balance[size_t(ore->Ore_num)];
    }
  }
  EXPECT_EQ(wrong, 0);  // mine 1 shows kinds 3 to 7
}

TEST_F(MineTest, EveryEntryDrawsAFieldAndAStartPointAnew) {
  Mine_manager& m = mine();
  const Vec3 spawn = m.Spawn_trans->position();
  std::set<int> variants;
  std::set<std::pair<int, int>> starts;
  for (int n = 0; n < 16; n++) {
    SCOPED_TRACE(n);
    // Cleared first, so that the check after the entry proves Game_Enter sets it again.
    gm().is_gaming = false;
    m.Game_Enter(m.Stage_num);
    EXPECT_TRUE(gm().is_gaming);
    EXPECT_EQ(gm().gameMode, GameMode::Mine);
    ASSERT_EQ(m.Spawned_Grid.size(), 25u);
    EXPECT_TRUE(m.NonSpawned_Grid.empty());
    // The player stands on a whole-chunk step of the spawn, -5 to 4 chunks either way.
    Vec3 at = player().transform().position();
    Vec3 step = (at - spawn) / 10.f;
    // Compared without tolerance: a start off the 10-unit chunk step by a fraction would shift the
    // player against the chunk grid.
    EXPECT_EQ(step.x, std::round(step.x));
    EXPECT_EQ(step.z, std::round(step.z));
    EXPECT_GE(step.x, -5.f);
    // The upper bound is exclusive, which leaves ten possible steps on each axis.
    EXPECT_LT(step.x, 5.f);
    EXPECT_GE(step.z, -5.f);
    EXPECT_LT(step.z, 5.f);
    EXPECT_EQ(m.Origin_PlayerGrid, Mine_manager::ChunkOf(at));
    // The chunk under the player is the one cleared for the start.
    const Ore_Grid* home = m.Spawned_Grid[12];
    EXPECT_EQ(home->GridNum, m.Origin_PlayerGrid);
    size_t shown = 0;
    for (const Ore* ore : home->Ores) shown += ore->gameObject()->activeSelf();
    EXPECT_EQ(shown, home->Empty_Grid_inform.size());
    variants.insert(m.Seed_index);
    starts.insert({m.Origin_PlayerGrid.x, m.Origin_PlayerGrid.y});
  }
  // Draws may repeat, so sixteen entries need only show more than one distinct result.
  EXPECT_GT(variants.size(), 1u);
  EXPECT_GT(starts.size(), 1u);
}

TEST(OreBalanceTest, RuleBuildsTheStoredTables) {
  std::vector<BigNumber> health, gold;
  Mine_manager::Balance_reload(5, health, gold);
  // Value is mantissa times ten to the exponent: 20000 with -2 is 200, and 16000 with -1 is 1600,
  // the requirement of mine 1.
  const struct {
    const char* health;  // mantissa and exponent as stored: health carries five digits
    int health_exp;
    int gold;
  } first[] = {{"100", 0, 50},
               {"20000", -2, 80},
               {"40000", -2, 120},
               {"80000", -2, 190},
               {"16000", -1, 300}};
  ASSERT_EQ(health.size(), 5u);
  for (size_t k = 0; k < 5; k++) {
    SCOPED_TRACE(k);
    // Text and exponent are compared separately to pin the stored digits as well as the value.
    EXPECT_EQ(health[k].MantissaText(), first[k].health);
    EXPECT_EQ(health[k].Exponent(), first[k].health_exp);
    EXPECT_EQ(gold[k], BigNumber(first[k].gold));
    EXPECT_GE(gold[k].Exponent(), 0);  // no decimals are kept
  }

  // The shipped tables are what the rule gives, digit for digit.
  std::string error;
  std::optional<Content> content = LoadContent(resources::DefaultAssetDir(), error);
  ASSERT_TRUE(content) << error;
  // The vectors still hold the five entries from above. The call has to replace them, since
  // appended entries would put kind 0 again at index 5.
  Mine_manager::Balance_reload(int(content->ores.size()), health, gold);
  for (size_t k = 0; k < content->ores.size(); k++) {
    SCOPED_TRACE(k);
    const OreKind& ore = content->ores[k];
    EXPECT_EQ(ore.health.MantissaText(), health[k].MantissaText());
    EXPECT_EQ(ore.health.Exponent(), health[k].Exponent());
    EXPECT_EQ(ore.gold.MantissaText(), gold[k].MantissaText());
    EXPECT_EQ(ore.gold.Exponent(), gold[k].Exponent());
  }
}

}  // namespace
