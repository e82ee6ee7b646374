// The drone collection on the real scene: placing and removing drones, fusion, buying slots, the
// power rating with slotted drones, the cards and panels that show them, and a restart that
// keeps all of it.
#include <gtest/gtest.h>

#include "../headless/test_session.h"
#include "combat/drone.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "drones/drone_views.h"
#include "progression/price_look.h"
#include "progression/upgrade_manager.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace {

using test_support::ShownAlerts;

// The fields are type, grade (Degree) and star, so this is a grade 1 cannon without stars and
// kLaser is a grade 3 laser at star 2. They differ in all three fields, so a count or slot written
// under the wrong one shows up.
const Item_inform kCannon{Drone_type::Cannon, 1, 0};
const Item_inform kLaser{Drone_type::Laser, 3, 2};

class DroneCollectionTest : public test_support::GameTest {
 protected:
  // A failed ASSERT in the base SetUp only returns from that function, so the fatal flag is
  // checked before the registry is used. One frame runs before the panel opens.
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    Frames(1);
    d = g->registry.drone_m;
    d->Drone_Panel_Open();
  }

  // Goes through the manager's own add and is cumulative: calling it twice for a kind adds both
  // amounts.
  void Give(const Item_inform& item, int n) {
    for (int i = 0; i < n; i++) d->Drone_Item_Add(item);
  }
  // Writes the stored count itself, so unlike Give it can lower a count or set it to zero. The
  // write bypasses the manager's methods, hence the explicit reload afterwards.
  void SetCount(const Item_inform& item, int n) {
    d->Drone_s[size_t(item.type)]
        .degree_inform[size_t(item.Degree)]
        .Drone_inform[size_t(item.Star)]
        .Item_Gasu = n;
    d->Item_Value_reload();
  }
  // What a player does: touch the card, press place, touch the slot.
  void Place(const Item_inform& item, int slot) {
    // The order matters: opening the panel chooses the kind, Drone_Selecting opens the picker, and
    // Drone_Select acts on both. With the picker closed, the last call does nothing.
    d->ItemInform_Panel_Open(item);
    d->Drone_Selecting();
    d->Drone_Select(slot);
  }
  // Counts the inventory only. A drone in a slot has left this number and comes back to it on
  // removal or replacement.
  int Count(const Item_inform& item) const { return d->Drone_Gasu_return(item); }
  Drone_Item& CardOf(const Item_inform& item) const {
    return *d->drone_items[size_t(Drone_manager::Item_index(item))];
  }
  // Combat drones of our own, for the checks that read their values; the combat ones are built
  // with the world.
  void AttachCombatDrones() {
    // Gives each slot its own Drone component. Call this before Place, since the tests expect
    // placing and removing to update these objects. The list holds plain pointers to components
    // created in the scene.
    for (int i = 0; i < Drone_manager::kSlots; i++) {
      GameObject& o = g->scene.CreateObject("TestDrone" + std::to_string(i));
      d->drone_list[size_t(i)] = &o.AddComponent<Drone>();
    }
  }

  Drone_manager* d = nullptr;
};

TEST_F(DroneCollectionTest, PlacingMovesOneDroneBetweenTheInventoryAndASlot) {
  Give(kCannon, 2);
  Give(kLaser, 1);
  Place(kCannon, 0);
  EXPECT_EQ(Count(kCannon), 1);
  EXPECT_EQ(d->Selected_Item[0], kCannon);
  EXPECT_FALSE(d->is_Selecting);
  EXPECT_FALSE(d->Selecting_Panel->activeInHierarchy());
  EXPECT_EQ(Plays(SFX_type::Select), 1);

  // Another kind into the same slot: the old one returns, the new one leaves, in one step.
  Place(kLaser, 0);
  // Back to two: one cannon had stayed in stock and the replaced one returned. The laser count
  // drops from one to zero in the same call.
  EXPECT_EQ(Count(kCannon), 2);
  EXPECT_EQ(Count(kLaser), 0);
  EXPECT_EQ(d->Selected_Item[0], kLaser);
  EXPECT_EQ(CardOf(kCannon).Gasu_txt->text, "2");
  EXPECT_EQ(CardOf(kLaser).Gasu_txt->text, "0");

  d->Drone_UnSelect(0);
  EXPECT_EQ(Count(kLaser), 1);
  // A default Item_inform is what an empty slot holds.
  EXPECT_EQ(d->Selected_Item[0], Item_inform{});
  EXPECT_EQ(Plays(SFX_type::UnSelect), 1);
  // Removing from an empty slot must neither add a drone to the inventory nor play the sound
  // again.
  d->Drone_UnSelect(0);  // already empty
  EXPECT_EQ(Count(kLaser), 1);
  EXPECT_EQ(Plays(SFX_type::UnSelect), 1);
}

TEST_F(DroneCollectionTest, RefusedPlacementsChangeNothingAndKeepThePickerOpen) {
  // Unlocked in advance, so that the refusal for slot 1 below can only come from the empty stock
  // and not from a lock.
  d->Slot_Unlock[1] = true;
  Give(kCannon, 1);
  Place(kCannon, 0);
  ASSERT_EQ(Count(kCannon), 0);
  // The last one is in slot 0; the picker opens again but has nothing to place.
  d->Drone_Selecting();
  d->Drone_Select(1);
  EXPECT_EQ(d->Selected_Item[1], Item_inform{});
  EXPECT_TRUE(d->is_Selecting);
  EXPECT_TRUE(d->Selecting_Panel->activeInHierarchy());

  Give(kLaser, 1);
  d->ItemInform_Panel_Open(kLaser);
  d->Drone_Selecting();
  // One laser is in stock, so only the slot number can cause these refusals: 2 is still locked, -1
  // lies before the first slot and kSlots is one past the last.
  d->Drone_Select(2);  // locked
  d->Drone_Select(-1);
  d->Drone_Select(Drone_manager::kSlots);
  EXPECT_EQ(Count(kLaser), 1);
  d->Select_Cancle();
  EXPECT_FALSE(d->is_Selecting);
  EXPECT_FALSE(d->Selecting_Panel->activeInHierarchy());
  // Slot 1 is unlocked and empty and a laser is in stock, so the closed picker is the only thing
  // left to stop this placement.
  d->Drone_Select(1);  // the picker is closed
  EXPECT_EQ(Count(kLaser), 1);
  // The single sound belongs to the cannon placed at the start; refusals are silent and raise no
  // alert.
  EXPECT_EQ(Plays(SFX_type::Select), 1);
  EXPECT_TRUE(ShownAlerts(*g).empty());
}

TEST_F(DroneCollectionTest, FusionTakesFiveOfAStarAndMakesOneOfTheNext) {
  // Each fusion takes five and makes one: 11 owned and two fusions leave 11 - 5 - 5 = 1 and make
  // 2. Four are too few, and star 3 is the highest, so seven of those are refused although there
  // are enough.
  const struct {
    int star, owned, fusions;
    int left, made;
    bool refused;
  } cases[] = {
      {0, 4, 1, 4, 0, true},  {0, 11, 2, 1, 2, false}, {0, 5, 1, 0, 1, false},
      {2, 5, 1, 0, 1, false}, {3, 7, 1, 7, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("star " + std::to_string(c.star) + " owned " + std::to_string(c.owned));
    const Item_inform kind{Drone_type::Normal, 2, c.star};
    // Star 3 has no successor, so the clamp makes next the same kind as the one being fused. That
    // is why the made count is checked only below star 3.
    const Item_inform next{Drone_type::Normal, 2, std::min(c.star + 1, 3)};
    // This must come before the count of kind is set: at star 3 both names mean the same entry,
    // and the reverse order would wipe the seven drones just stored.
    SetCount(next, 0);
    SetCount(kind, c.owned);
    Frames(200);  // the previous case's messages are gone
    // The play count runs on through the whole test, so each case compares against its own
    // starting value.
    const int sounds = Plays(SFX_type::S_Upgrade);
    d->ItemInform_Panel_Open(kind);
    for (int i = 0; i < c.fusions; i++) d->Item_Fusion();
    EXPECT_EQ(Count(kind), c.left);
    EXPECT_EQ(CardOf(kind).Gasu_txt->text, std::to_string(c.left));
    if (c.star < 3) {
      EXPECT_EQ(Count(next), c.made);
      EXPECT_EQ(CardOf(next).Gasu_txt->text, std::to_string(c.made));
    }
    // One message is expected per call, so two fusions in a row must show two equal entries, not
    // one merged alert.
    EXPECT_EQ(ShownAlerts(*g),
              std::vector<std::string>(size_t(c.fusions), c.refused ? "드론개수가 부족합니다."
                                                                    : "드론을 합성하였습니다."));
    EXPECT_EQ(Plays(SFX_type::S_Upgrade) - sounds, c.refused ? 0 : c.fusions);
    // The panel stays on the fused kind with its new count.
    EXPECT_EQ(d->See_infrom, kind);
    EXPECT_EQ(d->Inform_view->Gasu_txt->text, "보유수량 : " + std::to_string(c.left) + "개");
  }
}

// Placing one of five leaves four in stock. Fusion must refuse rather than make up the fifth from
// the slot.
TEST_F(DroneCollectionTest, FusionLeavesSlottedDronesAlone) {
  Give(kCannon, 5);
  Place(kCannon, 0);
  d->ItemInform_Panel_Open(kCannon);
  d->Item_Fusion();  // four in stock, one in the slot
  EXPECT_EQ(Count(kCannon), 4);
  EXPECT_EQ(d->Selected_Item[0], kCannon);
}

TEST_F(DroneCollectionTest, SlotsAreBoughtOnceAndInOrder) {
  const int price = d->Slot_Price[1];
  ASSERT_GT(price, 0);
  // One dia short of the price: the purchase is refused without an alert and nothing is taken.
  gm->Dia = price - 1;
  d->Slot_Phrase(1);
  EXPECT_FALSE(d->Slot_Unlock[1]);
  EXPECT_EQ(gm->Dia, price - 1);
  EXPECT_TRUE(ShownAlerts(*g).empty());

  gm->Dia = price;
  d->Slot_Phrase(1);
  EXPECT_TRUE(d->Slot_Unlock[1]);
  EXPECT_EQ(gm->Dia, 0);
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"잠금 해제 되었습니다."});
  EXPECT_EQ(Plays(SFX_type::Bonus), 1);
  EXPECT_TRUE(d->Selected_Slot[1]->Empty_obj->activeInHierarchy());

  // A second tap, a slot out of order, or one past the end takes nothing.
  gm->Dia = 100000;
  // Slots 0 and 1 are already open, 3 and 4 would skip the locked slot 2, and the last two numbers
  // are out of range. Slot 2 is left out because it is the one that could be bought now.
  for (int num : {1, 0, 3, 4, -1, Drone_manager::kSlots}) d->Slot_Phrase(num);
  EXPECT_EQ(gm->Dia, 100000);
  EXPECT_EQ(d->Slot_Unlock, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Plays(SFX_type::Bonus), 1);
}

TEST_F(DroneCollectionTest, OnlyTheFirstLockedSlotOffersItsUnlockButton) {
  // The locks are written straight into the manager, so the slot views need the explicit reload to
  // show them.
  d->Slot_Unlock = {true, true, false, false, false};
  d->Selected_Slot_Reload();
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    SCOPED_TRACE(k);
    const Drone_Slot& s = *d->Selected_Slot[size_t(k)];
    // Slots 2 to 4 all look locked, but only slot 2 carries the button, which matches the rule
    // that slots are bought in order. No drone is placed, so even the open slots show the empty
    // view.
    EXPECT_EQ(s.SlotPhrase_obj->activeSelf(), k == 2);
    EXPECT_EQ(s.Locked_obj->activeSelf(), k >= 2);
    EXPECT_EQ(s.Empty_obj->activeSelf(), k < 2);
    EXPECT_FALSE(s.Selected_obj->activeSelf());
  }
}

TEST_F(DroneCollectionTest, SlotPriceColoursFollowTheDia) {
  // Exactly the price of slot 2, which pins the edge: an amount equal to the price is enough and
  // stays white. The colours are read after a frame has run.
  gm->Dia = d->Slot_Price[2];
  Frames(1);
  for (int k = 1; k < Drone_manager::kSlots; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(d->SlotPrice_txt[size_t(k)]->color,
              gm->Dia < d->Slot_Price[size_t(k)] ? kPriceShort : Color(1.f));
  }
  gm->Dia = 0;
  Frames(1);
  EXPECT_EQ(d->SlotPrice_txt[1]->color, kPriceShort);
}

TEST_F(DroneCollectionTest, RemovingEveryDroneLeavesTheDronesNoPower) {
  AttachCombatDrones();
  d->Slot_Unlock[1] = true;
  Give(kCannon, 1);
  Give(kLaser, 1);
  Place(kCannon, 0);
  Place(kLaser, 1);
  ASSERT_GT(d->Power_return(), BigNumber(0));
  EXPECT_TRUE(d->drone_list[1]->gameObject()->activeSelf());
  // Checked with no frame in between, so placing must itself bring the total rating up to date.
  EXPECT_EQ(gm->Power, gm->Player_Power + d->Power_return());
  d->Drone_UnSelect(0);
  d->Drone_UnSelect(1);
  EXPECT_EQ(d->Power_return(), BigNumber(0));
  EXPECT_EQ(gm->Power, gm->Player_Power);
  for (Drone* drone : d->drone_list) EXPECT_FALSE(drone->gameObject()->activeSelf());
}

TEST_F(DroneCollectionTest, ThePowerRatingCountsTheDronesAsTheyAreAfterAnUpgrade) {
  AttachCombatDrones();
  Give(kCannon, 1);
  Place(kCannon, 0);
  const BigNumber before = gm->Player_Power;
  // Enough gold to pay for the upgrade. The assertion after it proves that the player's power
  // really rose; without that, the checks on the drone's share could pass on stale values.
  gm->Get_RealGold(BigNumber::Parse("1e30").value());
  g->registry.upgrade_m->Upgrade(0);
  ASSERT_GT(gm->Player_Power, before);
  // The drone's damage follows the fresh player share, and the rating holds the drone's fresh
  // share, not the one from before the upgrade.
  EXPECT_EQ(d->drone_list[0]->Damage, d->Damage_return(kCannon));
  EXPECT_EQ(gm->Power, gm->Player_Power + d->Power_return());
}

TEST_F(DroneCollectionTest, CardsStandForTheirKindInGradeTypeStarOrder) {
  // The card number is grade x 12 + type x 4 + star, from three types of four stars in each grade.
  // Laser, grade 2, star 3 gives 24 + 8 + 3 = 35, and the last kind gives 48 + 8 + 3 = 59.
  const struct {
    int card;
    Item_inform kind;
  } cases[] = {{0, {Drone_type::Normal, 0, 0}},
               {13, {Drone_type::Normal, 1, 1}},
               {35, {Drone_type::Laser, 2, 3}},
               {59, {Drone_type::Laser, 4, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(Drone_manager::Item_index(c.kind), c.card);
    const Drone_Item& card = *d->drone_items[size_t(c.card)];
    EXPECT_EQ(card.inform, c.kind);
    // Pictures are numbered by type first, five grades to a type, and ignore the star: a grade 2
    // laser is 2 x 5 + 2 = 12.
    EXPECT_EQ(card.Drone_img->sprite,
              "drone:" + std::to_string(int(c.kind.type) * 5 + c.kind.Degree));
    EXPECT_EQ(card.Degree_img->sprite, "degree:" + std::to_string(c.kind.Degree));
    // Exactly one star object is on, the one whose index equals the star. Lower ones stay off, so
    // each object stands for a whole rank.
    for (int s = 0; s < 4; s++)
      EXPECT_EQ(card.Star_objs[size_t(s)]->activeSelf(), s == c.kind.Star);
    for (int t = 0; t < 3; t++)
      EXPECT_EQ(card.Type_objs[size_t(t)]->activeSelf(), t == int(c.kind.type));
  }
}

TEST_F(DroneCollectionTest, CardAndPanelShowTheCount) {
  // Each case uses a different star, so its count starts at zero and Give sets it exactly. At star
  // 3 the text and colour still follow the count, but the fusion button is hidden.
  const struct {
    int owned;
    int star;
    float alpha;
    std::string fusion;
    Color fusion_color;
    bool fusion_button;
  } cases[] = {{0, 0, 0.3f, "0 / 5", kPriceShort, true},
               {4, 1, 1.f, "4 / 5", kPriceShort, true},
               {7, 2, 1.f, "7 / 5", Color(1.f), true},
               {5, 3, 1.f, "5 / 5", Color(1.f), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owned);
    const Item_inform kind{Drone_type::Cannon, 4, c.star};
    Give(kind, c.owned);
    const Drone_Item& card = CardOf(kind);
    EXPECT_EQ(card.Gasu_txt->text, std::to_string(c.owned));
    for (const Image* img : card.Alpha_imgs) EXPECT_FLOAT_EQ(img->color.a, c.alpha);

    d->ItemInform_Panel_Open(kind);
    EXPECT_TRUE(d->Inform_Panel->activeInHierarchy());
    EXPECT_EQ(d->Inform_view->Gasu_txt->text, "보유수량 : " + std::to_string(c.owned) + "개");
    EXPECT_EQ(d->Inform_view->Fusion_txt->text, c.fusion);
    EXPECT_EQ(d->Inform_view->Fusion_txt->color, c.fusion_color);
    EXPECT_EQ(d->Inform_view->FusionBtn_obj->activeSelf(), c.fusion_button);
    EXPECT_EQ(d->Inform_view->Locked_obj->activeSelf(), c.owned == 0);
    EXPECT_EQ(d->Inform_view->Unlocked_obj->activeSelf(), c.owned > 0);
    // A grade 4 cannon: 1 x 5 + 4 = 9.
    EXPECT_EQ(d->Inform_view->Drone_img->sprite, "drone:9");
  }
}

TEST_F(DroneCollectionTest, BarsAndFiguresInTheScaledAndPlainForms) {
  // Plain fills are damage / 507, 0.06 / cooldown and boom / 8. The scaled form maps them to 0.05
  // + 0.95 x plain, so a zero still shows a sliver. A 0.5 s cooldown gives 0.12 plain and 0.114 +
  // 0.05 = 0.164 scaled; boom has one form.
  const struct {
    int dmg;
    float cool;
    int boom;
    float scaled_dmg, plain_dmg, scaled_speed, plain_speed, boom_fill;
    std::string texts[3];
  } cases[] = {
      {507, 0.06f, 4, 1.f, 1.f, 1.f, 1.f, 0.5f, {"507%", "0.06/s", "4"}},
      {0, 0.5f, 8, 0.05f, 0.f, 0.164f, 0.12f, 1.f, {"0%", "0.5/s", "8"}},
      {120,
       1.f,
       1,
       120.f / 507.f * 0.95f + 0.05f,
       120.f / 507.f,
       0.107f,
       0.06f,
       0.125f,
       {"120%", "1/s", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dmg);
    // These indices are kCannon's type, grade and star. The values change before the drone is
    // placed and the panels open, so the views are drawn from the new ones.
    d->Drone_s[1].degree_inform[1].Drone_inform[0].reload(c.dmg, c.cool, c.boom);
    Give(kCannon, 1);
    Place(kCannon, 0);
    d->ItemInform_Panel_Open(kCannon);
    d->Drone_Selecting();  // draws the picker's slot views
    const Drone_Slot& slot = *d->Selected_Slot[0];
    const Drone_SelectSlot& pick = *d->Select_Slot[0];
    // Three views for each bar, in the same order as want below: the slot and the info panel use
    // the scaled form, the picker the plain one.
    const FillBar* fills[] = {
        slot.bars.Power_Fill, d->Inform_view->bars.Power_Fill, pick.bars.Power_Fill,
        slot.bars.Speed_Fill, d->Inform_view->bars.Speed_Fill, pick.bars.Speed_Fill,
        slot.bars.Boom_Fill,  d->Inform_view->bars.Boom_Fill,  pick.bars.Boom_Fill};
    const float want[] = {c.scaled_dmg,  c.scaled_dmg, c.plain_dmg, c.scaled_speed, c.scaled_speed,
                          c.plain_speed, c.boom_fill,  c.boom_fill, c.boom_fill};
    for (int i = 0; i < 9; i++) EXPECT_NEAR(fills[i]->fill(), want[i], 1e-5f) << i;
    const TextLabel* texts[3][4] = {
        {slot.Power_txt, d->Inform_view->Power_txt, d->Inform_view->PowerFill_txt, pick.Power_txt},
        {slot.Speed_txt, d->Inform_view->Speed_txt, d->Inform_view->SpeedFill_txt, pick.Speed_txt},
        {slot.Boom_txt, d->Inform_view->Boom_txt, d->Inform_view->BoomFill_txt, pick.Boom_txt}};
    for (int f = 0; f < 3; f++) {
      for (const TextLabel* t : texts[f]) EXPECT_EQ(t->text, c.texts[f]);
    }
    // Closes the picker and empties the slot for the next case. The returned drone stays in stock,
    // which does not matter here because no count is checked.
    d->Select_Cancle();
    d->Drone_UnSelect(0);
  }
}

// Uses no fixture, because it needs two sessions on one save directory. The inner scope ends the
// first session before the second starts, so the state can only come from what was saved.
TEST(DroneCollectionRestartTest, ASaveAndARestartKeepCountsSlotsLocksAndCards) {
  test_support::TempDir dir;
  {
    auto s = test_support::StartGame(dir.path());
    ASSERT_TRUE(s);
    GameScene& g = s->game();
    g.Step(1.f / 60.f);
    Drone_manager& d = *g.registry.drone_m;
    for (int i = 0; i < 3; i++) d.Drone_Item_Add(kLaser);
    d.Drone_Item_Add(kCannon);
    g.registry.gamemanager->Dia = d.Slot_Price[1];
    d.Slot_Phrase(1);
    d.ItemInform_Panel_Open(kCannon);
    d.Drone_Selecting();
    d.Drone_Select(1);
    ASSERT_TRUE(g.Save());
  }
  auto s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  g.Step(1.f / 60.f);
  Drone_manager& d = *g.registry.drone_m;
  EXPECT_EQ(d.Drone_Gasu_return(kLaser), 3);
  // The only cannon was saved in slot 1, so zero in stock together with the filled slot shows that
  // it was neither lost nor doubled.
  EXPECT_EQ(d.Drone_Gasu_return(kCannon), 0);
  EXPECT_EQ(d.Selected_Item[1], kCannon);
  EXPECT_EQ(d.Slot_Unlock, (std::vector<bool>{true, true, false, false, false}));
  // The views show the loaded state, not the state before the save arrived.
  const Drone_Item& card = *d.drone_items[size_t(Drone_manager::Item_index(kLaser))];
  EXPECT_EQ(card.Gasu_txt->text, "3");
  EXPECT_FLOAT_EQ(card.Drone_img->color.a, 1.f);
  EXPECT_TRUE(d.Selected_Slot[1]->Selected_obj->activeSelf());
  // Slot 2 is now the first locked one, so the unlock button must have moved to it from the loaded
  // locks.
  EXPECT_TRUE(d.Selected_Slot[2]->SlotPhrase_obj->activeSelf());
  EXPECT_FALSE(d.Selected_Slot[1]->Locked_obj->activeSelf());
}

}  // namespace
