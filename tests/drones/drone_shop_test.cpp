// The draw shop on the real scene: the grade walk, paying for a batch, the result cards and their
// timed reveal, the price colours, and a script that draws, places, fuses and unlocks through the
// buttons a player presses.
#include <gtest/gtest.h>

#include <numeric>

#include "../headless/test_session.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "drones/drone_views.h"
#include "drones/shop_manager.h"
#include "progression/price_look.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace {

using test_support::ShownAlerts;

TEST(DroneShopGradeTest, TheWalkTakesTheFirstGradeWhoseRunningSumReachesTheDraw) {
  // Halves and quarters are exact in a float, so the draws of 0.5 and 0.75 test the boundary
  // itself without rounding.
  const std::vector<float> halves = {0.5f, 0.25f, 0.25f};
  const std::vector<float> short_of_one = {0.5f, 0.25f};
  const std::vector<float> no_common = {0.f, 1.f};
  // A draw of 0.6 passes the sum 0.5 and stops at 0.75, giving grade 1. If the odds add up to less
  // than the draw, as 0.75 against 0.9, the result falls back to grade 0. A draw of exactly 0
  // gives grade 0 even when its odds are zero, since the sum 0 already reaches it.
  const struct {
    const std::vector<float>* percent;
    float r;
    int grade;
  } cases[] = {
      {&halves, 0.f, 0},       {&halves, 0.5f, 0},       {&halves, 0.6f, 1},
      {&halves, 0.75f, 1},     {&halves, 1.f, 2},        {&short_of_one, 0.9f, 0},
      {&short_of_one, 1.f, 0}, {&short_of_one, 0.7f, 1}, {&no_common, 0.f, 0},
      {&no_common, 0.3f, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shop_manager::Degree_walk(*c.percent, c.r), c.grade)
        << "r " << c.r << " of " << c.percent->size() << " grades";
  }
}

class DroneShopTest : public test_support::GameTest {
 protected:
  // Stops if the base setup failed fatally, then runs one frame and leaves the shop open, so the
  // tests start on its draw tab.
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    Frames(1);
    shop = g->registry.shop_m;
    shop->DronePane_Open();
  }
  // Adds up the inventory over all kinds. Drones in slots are not part of it, which makes no
  // difference while nothing has been placed.
  int Owned() const {
    int n = 0;
    for (int i = 0; i < Drone_manager::kKinds; i++)
      n += g->registry.drone_m->Drone_Gasu_return(Drone_manager::Item_at(i));
    return n;
  }
  // Reads each card's own flag, so it tells how many cards the batch uses, whether or not they are
  // turned over.
  int ShownCards() const {
    int n = 0;
    for (const Drone_Sample* c : shop->DrawDrone_items) n += c->gameObject()->activeSelf();
    return n;
  }
  // Asks for activity in the whole hierarchy, so a face counts only when its card and the panel
  // around it are shown too.
  int ShownFaces() const {
    int n = 0;
    for (const Drone_Sample* c : shop->DrawDrone_items) n += c->item_obj->activeInHierarchy();
    return n;
  }

  Shop_manager* shop = nullptr;
};

TEST_F(DroneShopTest, TheShopOpensOnItsDrawTabInPlaceOfTheOpenPopup) {
  g->registry.ui_m->MinePopup_Open(popup::Drones);
  shop->DronePane_Open();
  EXPECT_FALSE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Drones));
  EXPECT_TRUE(g->registry.ui_m->IsPopupOpen(GameMode::Mine, popup::Shop));
  EXPECT_TRUE(shop->Shop_menu->Menu_list[Shop_manager::kDrawTab]->activeSelf());
  EXPECT_FALSE(shop->DrawDrone_Panel->activeSelf());
}

TEST_F(DroneShopTest, ABatchIsPaidWholeOrRefused) {
  // The epic draw is paid at price index 1 and the normal one at index 0. One dia short must
  // refuse all 25, not draw the 24 that could be paid.
  const int cost = 25 * shop->Draw_Price[1];
  gm->Dia = cost - 1;
  shop->Drone_Draw_Epic(25);
  EXPECT_EQ(gm->Dia, cost - 1);
  EXPECT_EQ(Owned(), 0);
  EXPECT_FALSE(shop->DrawDrone_Panel->activeSelf());
  EXPECT_EQ(ShownAlerts(*g), std::vector<std::string>{"<sprite=1>가 부족합니다."});
  EXPECT_EQ(Plays(SFX_type::Draw), 0);

  gm->Dia = cost;
  shop->Drone_Draw_Epic(25);
  EXPECT_EQ(gm->Dia, 0);
  EXPECT_EQ(Owned(), 25);  // counted before the reveal shows them
  EXPECT_TRUE(shop->DrawDrone_Panel->activeInHierarchy());
  EXPECT_EQ(ShownCards(), 25);
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    const Item_inform item = Drone_manager::Item_at(i);
    // Draws give star 0 only; higher stars are not handed out by the shop.
    if (item.Star > 0) {
      EXPECT_EQ(g->registry.drone_m->Drone_Gasu_return(item), 0) << i;
    }
  }
}

TEST_F(DroneShopTest, ABatchOfFiveShowsFiveCardsWithTheDrawnDrones) {
  gm->Dia = 5 * shop->Draw_Price[0];
  shop->Drone_Draw_Normal(5);
  EXPECT_EQ(ShownCards(), 5);
  EXPECT_EQ(ShownFaces(), 1);  // the first at once, the others still face down
  // Each shown card pictures a drone that is now owned.
  for (int b = 0; b < 5; b++) {
    // The number after the prefix is type x 5 + grade, so it is split by division and remainder:
    // 12 is type 2, grade 2. The picture does not tell the star, hence the sum over all four.
    const std::string& sprite = shop->DrawDrone_items[size_t(b)]->Drone_img->sprite;
    ASSERT_EQ(sprite.rfind("drone:", 0), 0u) << b;
    int picture = std::stoi(sprite.substr(6));
    int owned = 0;
    for (int star = 0; star < 4; star++)
      owned += g->registry.drone_m->Drone_Gasu_return({Drone_type(picture / 5), picture % 5, star});
    EXPECT_GT(owned, 0) << b;
  }
}

TEST_F(DroneShopTest, CardsAreRevealedOneByOneAndThePanelClosesOnlyAfterTheLast) {
  gm->Dia = 25 * shop->Draw_Price[0];
  shop->Drone_Draw_Normal(25);
  ASSERT_FALSE(shop->Close_obj->activeSelf());
  double closable_at = -1;
  const double start = g->scene.time().time;
  // The frame limit ends the loop if the button never appears; closable_at then stays -1 and the
  // check after the loop fails.
  for (int frame = 0; frame < 200 && closable_at < 0; frame++) {
    const double t = g->scene.time().time - start;
    // Card i shows at i x 0.08 s; allow for the frame that carries it.
    const int due = std::min(25, int(t / 0.08) + 1);
    // The lower bound looks one frame back, since a card may turn a frame late. At 0.09 s one or
    // two faces are accepted, as the second is due at 0.08 s; at 0.1 s it must be there.
    EXPECT_GE(ShownFaces(), std::min(25, int((t - 1.f / 60.f) / 0.08) + 1)) << t;
    EXPECT_LE(ShownFaces(), due) << t;
    Frames(1);
    if (shop->Close_obj->activeSelf()) closable_at = g->scene.time().time - start;
  }
  // The last card turns at 24 x 0.08 = 1.92 s and the close button follows one interval later, at
  // 2 s. The tolerance is one and a half frames.
  EXPECT_NEAR(closable_at, 25 * 0.08, 1.5 / 60.0);
  EXPECT_EQ(ShownFaces(), 25);
  EXPECT_EQ(Plays(SFX_type::Draw), 25);
  shop->DrawDrone_Panel_Close();
  EXPECT_FALSE(shop->DrawDrone_Panel->activeSelf());
}

// A batch of one shows its card alone, in the middle of the panel and large; the next larger
// batch puts it back in the grid.
TEST_F(DroneShopTest, ASingleDrawShowsItsCardCentredAndLarge) {
  // Enough for all four batches of the loop, which draw 1 + 5 + 1 + 25 = 32.
  gm->Dia = 100 * shop->Draw_Price[1];
  UiInput ui(g->scene);
  RectTransform& first = *shop->DrawDrone_items[0]->gameObject()->GetComponent<RectTransform>();
  // Measured before the first draw, while the card is still at its grid place; the larger batches
  // must bring it back exactly there.
  const Rect grid = ui.RectOf(*first.gameObject());
  const float scale = shop->Result_view->Single_scale;
  ASSERT_GT(scale, 2.f);
  // Alternates so that the single layout is entered both fresh and from a grid, and is left again
  // each time.
  for (int count : {1, 5, 1, 25}) {
    shop->Drone_Draw_Epic(count);
    Frames(1);
    EXPECT_EQ(ShownCards(), count);
    Rect at = ui.RectOf(*first.gameObject());
    Vec3 drawn = first.gameObject()->transform().localScale();
    if (count == 1) {
      Vec2 middle = ui.RectOf(*shop->DrawDrone_Panel).center();
      EXPECT_NEAR(at.center().x, middle.x, 1.f);
      EXPECT_NEAR(at.center().y, middle.y + shop->Result_view->Single_position.y, 1.f);
      EXPECT_FLOAT_EQ(drawn.x, scale);
    } else {
      EXPECT_EQ(at.x, grid.x) << count;
      EXPECT_EQ(at.y, grid.y) << count;
      EXPECT_FLOAT_EQ(drawn.x, 1.f);
    }
    shop->DrawDrone_Panel_Close();
  }
}

// A draw of grade 3 or 4 lights up as its card turns and sounds its own note besides the draw's.
TEST_F(DroneShopTest, ALuckyDrawLightsUpAndSounds) {
  // The whole chance sits on the last entry, so the length of the list less one is the grade
  // drawn. Grades 0 and 2 must stay plain, and 3 and 4 must light up.
  const struct {
    std::vector<float> percent;
    bool lucky;
  } cases[] = {
      {{1.f}, false},
      {{0.f, 0.f, 1.f}, false},
      {{0.f, 0.f, 0.f, 1.f}, true},
      {{0.f, 0.f, 0.f, 0.f, 1.f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent.size() - 1);
    // Index 1 holds the odds used by the epic draw.
    shop->Percent_inform[1].Percent = c.percent;
    gm->Dia = 5 * shop->Draw_Price[1];
    const int lucky_sounds = Plays(SFX_type::S_Upgrade);
    shop->Drone_Draw_Epic(5);
    Frames(1);
    // Hidden until turned over.
    EXPECT_FALSE(shop->DrawDrone_items[4]->Lucky_obj->activeInHierarchy());
    // One second is ample, as the fifth card turns at 4 x 0.08 = 0.32 s. All five share the grade,
    // so a lucky batch sounds five times.
    Frames(60);
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(shop->DrawDrone_items[size_t(i)]->Lucky_obj->activeInHierarchy(), c.lucky) << i;
    EXPECT_EQ(Plays(SFX_type::S_Upgrade) - lucky_sounds, c.lucky ? 5 : 0);
    shop->DrawDrone_Panel_Close();
  }
}

TEST_F(DroneShopTest, ANewBatchRestartsTheReveal) {
  gm->Dia = 30 * shop->Draw_Price[0];
  shop->Drone_Draw_Normal(25);
  // Half a second in, about seven of the 25 cards are face up. The new batch must drop that
  // progress and the old timing and begin again with a single face.
  Frames(30);
  shop->Drone_Draw_Normal(5);
  EXPECT_EQ(ShownCards(), 5);
  EXPECT_EQ(ShownFaces(), 1);
  EXPECT_FALSE(shop->Close_obj->activeSelf());
  Frames(30);  // 0.5 s: the five are out and the close button is back
  EXPECT_EQ(ShownFaces(), 5);
  EXPECT_TRUE(shop->Close_obj->activeSelf());
}

TEST_F(DroneShopTest, PriceLabelsTurnRedWhenADrawLeavesTooLittle) {
  // Exactly five normal draws. A price equal to the dia in hand is still affordable, so label 1
  // must be white, while dearer ones are already red.
  gm->Dia = 5 * shop->Draw_Price[0];
  shop->DronePane_Open();
  const int labels = int(shop->Price_txt.size());
  for (int i = 0; i < labels; i++) {
    EXPECT_EQ(shop->Price_txt[size_t(i)]->color,
              gm->Dia < shop->Price_return(i) ? kPriceShort : Color(1.f))
        << i;
    EXPECT_EQ(shop->Price_txt[size_t(i)]->text,
              "<sprite=1>" + std::to_string(shop->Price_return(i)));
  }
  EXPECT_EQ(shop->Price_txt[1]->color, Color(1.f));
  shop->Drone_Draw_Normal(5);
  // The batch used up all the dia. No frame runs before this check, so the draw itself has to
  // recolour the labels.
  for (int i = 0; i < labels; i++) EXPECT_EQ(shop->Price_txt[size_t(i)]->color, kPriceShort) << i;
}

TEST_F(DroneShopTest, DrawsFollowTheGradeOddsAndTypesAreEven) {
  // Every draw of a level that gives only grade 3 is grade 3; types come out evenly.
  shop->Percent_inform[0].Percent = {0.f, 0.f, 0.f, 1.f};
  std::array<int, 3> types{};
  for (int i = 0; i < 3000; i++) {
    // Calls the single draw directly, without the payment that a batch makes. It also stores the
    // drone, which the total of 3000 at the end confirms.
    Item_inform item = shop->Drone_Draw(0);
    ASSERT_EQ(item.Degree, 3);
    ASSERT_EQ(item.Star, 0);
    types[size_t(item.type)]++;
  }
  // The spread of each count is about 26 (the square root of 3000 x 1/3 x 2/3), so a margin of 120
  // is more than four times that and a fair draw practically never fails.
  for (int n : types) EXPECT_NEAR(n, 1000, 120);
  EXPECT_EQ(Owned(), 3000);
}

// A script plays the whole collection through the buttons, as a player would.
TEST_F(DroneShopTest, AScriptDrawsPlacesFusesAndUnlocksThroughTheButtons) {
  Drone_manager& d = *g->registry.drone_m;
  shop->Percent_inform[0].Percent = {1.f};  // every Normal draw is grade 0
  // Pays for exactly 25 normal draws and the second slot, so the script must end with 0 dia. The
  // wait of 2.1 s inside it outlasts the 2 s reveal, before which the result cannot be closed.
  gm->Dia = 25 * shop->Draw_Price[0] + d.Slot_Price[1];
  auto r = test_support::Run(*session,
                             "click UI/Mine/Hud/Menu/Shop\n"
                             "click UI/Mine/ShopPopup/Frame/DrawPage/Normal/Draw25\n"
                             "run 2.1\n"
                             "click UI/Mine/ShopPopup/Frame/Result/Confirm\n"
                             "click UI/Mine/Hud/Menu/Drones\n"
                             "click UI/Mine/DronePopup/Frame/Slots/Slot1/Locked/Unlock\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  // Of 25 drones of three types, one type has at least 9: enough to fuse five and place one.
  int type = 0;
  // Picks the type with the most drones; on a tie the lower type stays. Eight of each would make
  // only 24, so the largest group has at least nine.
  for (int t = 1; t < 3; t++) {
    if (d.Drone_Gasu_return({Drone_type(t), 0, 0}) > d.Drone_Gasu_return({Drone_type(type), 0, 0}))
      type = t;
  }
  const Item_inform kind{Drone_type(type), 0, 0};
  const int owned = d.Drone_Gasu_return(kind);
  ASSERT_GE(owned, 9);
  const std::string card = std::to_string(Drone_manager::Item_index(kind));
  const std::string t = std::to_string(type);
  // The card is addressed by its index, which works under Grade0 because the kind has grade 0.
  // Fusing comes before placing, so the panel must still stand on the star 0 kind when Place is
  // pressed.
  r = test_support::Run(*session,
                        "click UI/Mine/DronePopup/Frame/Inventory\n"
                        "click UI/Mine/DronePopup/Frame/Items/Tabs/Tab0\n"
                        "click UI/Mine/DronePopup/Frame/Items/Pages/Grade0/Card" +
                            card +
                            "\n"
                            "click UI/Mine/DronePopup/Frame/Inform/Panel/Fusion\n"
                            "click UI/Mine/DronePopup/Frame/Inform/Panel/Owned/Place\n"
                            "click UI/Mine/DronePopup/Frame/Picker/Panel/Slot1\n"
                            "get slot.1\n"
                            "get slot_unlocked.1\n"
                            "get drone_count." +
                            t +
                            ".0.0\n"
                            "get drone_count." +
                            t +
                            ".0.1\n"
                            "get dia\n");
  ASSERT_EQ(r.failures, 0) << r.err;
  static constexpr const char* kTypes[] = {"Normal", "Cannon", "Laser"};
  // Six fewer than before: five went into the fusion and one into the slot. With nine drawn, three
  // stay in stock next to the single star 1 drone.
  EXPECT_EQ(r.out, "slot.1 = " + std::string(kTypes[type]) + " grade 0 star 0\n" +
                       "slot_unlocked.1 = true\n" + "drone_count." + t +
                       ".0.0 = " + std::to_string(owned - 6) + "\n" + "drone_count." + t +
                       ".0.1 = 1\n" + "dia = 0\n");
  EXPECT_EQ(d.drone_items[size_t(Drone_manager::Item_index(kind))]->Gasu_txt->text,
            std::to_string(owned - 6));
}

}  // namespace
