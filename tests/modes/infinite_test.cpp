// Infinite mode in the real scene: the corridor laid out at entry, the window of columns that
// follows the player, cleared columns coming back empty, the ores' health bars, score and gold,
// the clock, the end panel's dia rule and pictures, the bonus and the way back to the mine.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../headless/test_session.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "modes/infinite_grid.h"
#include "modes/infinite_manager.h"
#include "modes/ticket.h"
#include "platform/physics.h"
#include "platform/widgets.h"
#include "rewards/reward_manager.h"
#include "ui/popups.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace {

using test_support::N;

// Dia_return takes the score first and the old best second, while the table lists the best first.
// Both parts are whole-number divisions, so the last row of cases sits on the steps: with a best
// of 100, a score of 99 gives 99 / 50 = 1 and 100 gives 2, while 9 over no best gives 9 / 10 = 0.
TEST(InfiniteDiaTest, ScoreAgainstTheOldBest) {
  const struct {
    int best, score, dia;
  } cases[] = {
      {100, 80, 1},   // below the best: one per 50
      {100, 150, 7},  // 50 above the best at one per 10, plus 100 / 50
      {0, 100, 10},   // no best yet: everything is above it
      {150, 150, 3},  // equal to the best counts as reaching it
      {100, 99, 1},  {100, 100, 2}, {0, 0, 0}, {0, 9, 0}, {60, 49, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Infinite_manager::Dia_return(c.score, c.best), c.dia)
        << "score " << c.score << " best " << c.best;
  }
}

class InfiniteTest : public test_support::GameTest {
 protected:
  // The base SetUp has to run first, because g and its registry are read right after it. A column
  // sits either in the free list or in the spawned list, so the sum of both sizes, taken before
  // any run, is the figure later tests compare against to notice a column lost or listed twice.
  void SetUp() override {
    GameTest::SetUp();
    inf = g->registry.inf_m;
    pool = int(inf->NonSpawned_Grid.size() + inf->Spawned_Grid.size());
  }

  void Enter() { inf->Game_Enter(); }
  // Frames of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; i++) g->Step(Time::kFixedDeltaTime);
  }
  // Returns null when no spawned column has that number. Column objects are pooled and renumbered
  // as the window moves, so look a column up again after WalkTo instead of keeping the pointer.
  Infinite_Grid* Column(int n) {
    for (Infinite_Grid* c : inf->Spawned_Grid) {
      if (c->Grid_Num == n) return c;
    }
    return nullptr;
  }
  // A set hides duplicates, so a test that must rule out a column spawned twice also compares the
  // size of Spawned_Grid.
  std::set<int> InPlay() {
    std::set<int> s;
    for (Infinite_Grid* c : inf->Spawned_Grid) s.insert(c->Grid_Num);
    return s;
  }
  static int Standing(const Infinite_Grid& c) {
    return int(std::count_if(c.Ores.begin(), c.Ores.end(),
                             [](const Infinite_Ore* o) { return o->gameObject()->activeSelf(); }));
  }
  // A hit on the ore through the area damage dispatch, as a blast delivers it.
  void Hit(Infinite_Ore& ore, const BigNumber& damage) {
    Collider* c = ore.gameObject()->GetComponent<Collider>();
    // The span covers the single local pointer c, so it is valid only for the length of this call.
    gm->Damage_Collider_list(std::span<Collider* const>(&c, 1), 1, damage, "hit", false);
  }
  // Breaks the first `n` standing ores of column `col`.
  void Break(int col, int n) {
    // A failed ASSERT in this helper returns from Break alone; the calling test carries on with
    // its next line.
    Infinite_Grid* c = Column(col);
    ASSERT_TRUE(c) << "column " << col << " is not in play";
    for (Infinite_Ore* ore : c->Ores) {
      if (n == 0) break;
      // Skipping fallen ores lets repeated calls on one column add up: a second Break goes on
      // where the first one stopped.
      if (!ore->gameObject()->activeSelf()) continue;
      Hit(*ore, N("1e30"));
      n--;
    }
    ASSERT_EQ(n, 0) << "column " << col << " ran out of ores";
  }
  // The player stands at x down the corridor; the next fixed step moves the window.
  void WalkTo(float x) {
    // Warp only places the player. The window reacts in the fixed step after it, so checking
    // InPlay without that step would still see the old columns.
    g->registry.player->Warp(Vec3(x, 0.f, 0.f));
    Steps(1);
  }
  bool ResultShown() {
    return g->registry.ui_m->uiElements[1].popups[popup::Result].PopupObject->activeSelf();
  }

  Infinite_manager* inf = nullptr;
  int pool = 0;
};

TEST_F(InfiniteTest, EntryLaysOutTheCorridorAndResetsTheRun) {
  // Leftover text makes the later check for "0" meaningful: the label must be rewritten on entry,
  // not just when an ore scores.
  inf->Score_txt->SetText("87");  // a last run's score
  inf->ticket->Ticket_now = 3;
  Enter();
  EXPECT_EQ(gm->gameMode, GameMode::Infinite);
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_EQ(InPlay(), (std::set<int>{0, 1, 2, 3, 4}));
  for (int n = 0; n <= 4; n++) {
    Infinite_Grid& c = *Column(n);
    // A column with fewer ores than kClearedAfter could never count as cleared, however many of
    // them broke.
    EXPECT_GE(int(c.Ores.size()), Infinite_Grid::kClearedAfter);
    EXPECT_EQ(Standing(c), int(c.Ores.size()));
    EXPECT_FLOAT_EQ(c.transform().position().x, 8.f * float(n));
    EXPECT_EQ(c.Ores[0]->Ore_num, n);
    EXPECT_EQ(c.Ores[0]->Health_now, g->registry.mine_m->Health_Balance[size_t(n)]);
  }
  EXPECT_EQ(g->registry.player->transform().position(), inf->Spawn_trans->position());
  EXPECT_EQ(inf->Origin_PlayerGrid, inf->PlayerGrid());
  EXPECT_EQ(inf->Score_now, 0);
  EXPECT_EQ(inf->Score_txt->text, "0");
  EXPECT_EQ(inf->AccumGold, BigNumber(0));
  EXPECT_FLOAT_EQ(inf->TimeLimit_now, inf->TimeLimit_max);
  EXPECT_EQ(inf->ticket->Ticket_now, 3) << "entering uses no ticket";
  // The camera looks down the corridor, so the left stick's forward walks along +x.
  EXPECT_NEAR(g->registry.player->StickToWorld(Vec2(0.f, 1.f)).x, 1.f, 1e-5f);
}

TEST_F(InfiniteTest, WindowFollowsThePlayerAndNeverGoesBelowColumnZero) {
  Enter();
  // Columns are 8 wide and the window reaches four to each side of the player's column, cut off at
  // 0. At x 52 the column is 52 / 8 rounded down, 6, which gives 2 to 10. Rounding goes down below
  // zero as well: -5 is column -1, so the window ends at 3, and -30 is column -4, which leaves
  // column 0 alone.
  const struct {
    float x;
    int lo, hi;  // the columns in play
  } walk[] = {
      {4.f, 0, 4},     {12.f, 0, 5}, {52.f, 2, 10}, {60.f, 3, 11}, {200.f, 21, 29},
      {196.f, 20, 28}, {20.f, 0, 6}, {-5.f, 0, 3},  {-30.f, 0, 0}, {3.f, 0, 4},
  };
  // The walk mixes single-column moves (52 to 60, 200 to 196) with jumps that share no column with
  // the window before (60 to 200). Every one must settle within the one fixed step that WalkTo
  // runs.
  for (const auto& w : walk) {
    WalkTo(w.x);
    std::set<int> expected;
    for (int n = w.lo; n <= w.hi; n++) expected.insert(n);
    EXPECT_EQ(InPlay(), expected) << "at x " << w.x;
    EXPECT_EQ(inf->Spawned_Grid.size(), expected.size()) << "no column twice, at x " << w.x;
    EXPECT_EQ(int(inf->Spawned_Grid.size() + inf->NonSpawned_Grid.size()), pool);
    for (Infinite_Grid* c : inf->NonSpawned_Grid) EXPECT_FALSE(c->gameObject()->activeSelf());
  }
}

TEST_F(InfiniteTest, ClearedColumnComesBackEmptyAndAnUnclearedOneWhole) {
  Enter();
  // 128 broken ores clear a column and 127 do not, so these two calls stand on either side of the
  // limit.
  Break(1, 128);
  Break(2, 127);
  EXPECT_EQ(inf->DontSpawn_Grid, std::vector<int>{1});
  EXPECT_EQ(inf->DontSpawn_Grid_Max, 1);
  EXPECT_EQ(inf->Score_now, 255);
  WalkTo(60.f);  // column 7: 1 and 2 leave the window
  EXPECT_FALSE(Column(1));
  EXPECT_FALSE(Column(2));
  WalkTo(4.f);
  ASSERT_TRUE(Column(1) && Column(2));
  EXPECT_EQ(Standing(*Column(1)), 0);
  EXPECT_TRUE(Column(1)->gameObject()->activeSelf()) << "its floor and walls stay";
  EXPECT_EQ(Standing(*Column(2)), int(Column(2)->Ores.size()));
  // Being active again is not enough: an ore that was broken must also return with its full
  // health.
  for (const Infinite_Ore* ore : Column(2)->Ores) EXPECT_EQ(ore->Health_now, ore->Health_max);
  // Clearing a column again is reported once only.
  Break(0, 128);
  Break(0, 0);
  // The list keeps the order in which columns were cleared, while DontSpawn_Grid_Max keeps the
  // highest number, so clearing column 0 after column 1 leaves it at 1.
  EXPECT_EQ(inf->DontSpawn_Grid, (std::vector<int>{1, 0}));
  EXPECT_EQ(inf->DontSpawn_Grid_Max, 1);
}

TEST_F(InfiniteTest, ColumnsPastTheLadderShowTheLastKind) {
  Enter();
  const int last = int(g->registry.mine_m->Ore_name.size()) - 1;
  // A free column is reloaded directly, so numbers far down the corridor can be tried without
  // walking there.
  Infinite_Grid& c = *inf->NonSpawned_Grid.front();
  for (int n : {last, last + 1, last + 40}) {
    c.Reload(n);
    const Infinite_Ore& ore = *c.Ores.back();
    EXPECT_EQ(ore.Ore_num, last) << "column " << n;
    EXPECT_EQ(ore.Health_max, g->registry.mine_m->Health_Balance[size_t(last)]);
    EXPECT_EQ(ore.Gold, g->registry.mine_m->Gold_Balance[size_t(last)]);
    // The kind, and with it the health, gold and atlas offset, stops at the last ladder entry. The
    // position below does not: it goes on using the real column number, otherwise far columns
    // would pile up in one place.
    EXPECT_FLOAT_EQ(ore.mesh->baseMapST.z, float(last) * Ore::kAtlasColumn);
    EXPECT_FLOAT_EQ(c.transform().localPosition().x, 8.f * float(n));
  }
}

TEST_F(InfiniteTest, HitsShrinkTheBodyAndABrokenOreScoresAndPays) {
  Enter();
  Infinite_Ore& ore = *Column(3)->Ores[5];
  const BigNumber health = ore.Health_max;
  // Damage adds up over the rows: half the health is left after the first hit and a quarter after
  // the second, for heights of 1.175 and 0.7625. The offset (height - 1) / 2 is then 0.0875 and
  // -0.11875, which keeps offset minus half the height at -0.5, so the foot of a body one unit
  // tall stays put while its top sinks.
  const struct {
    BigNumber damage;
    float height;
  } hits[] = {
      {health / BigNumber(2), 0.35f + 1.65f * 0.5f},
      {health / BigNumber(4), 0.35f + 1.65f * 0.25f},
  };
  for (const auto& h : hits) {
    Hit(ore, h.damage);
    EXPECT_NEAR(ore.Ore_trans->localScale().y, h.height, 1e-5f);
    EXPECT_NEAR(ore.Ore_trans->localPosition().y, (h.height - 1.f) * 0.5f, 1e-5f);
  }
  EXPECT_TRUE(ore.gameObject()->activeSelf());
  EXPECT_EQ(inf->Score_now, 0);
  const BigNumber gold = gm->Gold;
  const BigNumber paid = gm->Gold_Buff(ore.Gold);
  // Only a quarter of the health is left, so this blow far exceeds it; the ore must still score
  // once and pay once.
  Hit(ore, health);
  EXPECT_FALSE(ore.gameObject()->activeSelf());
  EXPECT_TRUE(ore.is_Die);
  EXPECT_EQ(inf->Score_now, 1);
  EXPECT_EQ(inf->Score_txt->text, "1");
  EXPECT_EQ(gm->Gold, gold + paid);
  EXPECT_EQ(inf->AccumGold, paid);
  EXPECT_EQ(inf->Gold_txt->text, Gamemanager::BigNumber_change(paid));
  EXPECT_EQ(Column(3)->Destroy_Count, 1);
  // The score counts ores whatever their kind: two more of column 0 and one of column 4.
  Break(0, 2);
  Break(4, 1);
  EXPECT_EQ(inf->Score_now, 4);
  const BigNumber expected = paid +
                             gm->Gold_Buff(g->registry.mine_m->Gold_Balance[0]) * BigNumber(2) +
                             gm->Gold_Buff(g->registry.mine_m->Gold_Balance[4]);
  EXPECT_EQ(inf->AccumGold, expected);
}

TEST_F(InfiniteTest, RunGoldKeepsEveryDigitOfTheOresPaid) {
  // Ore gold has two or three significant digits; the run's sum must keep them all.
  gm->Gold = BigNumber(1e6);  // a total held at 17 digits
  Enter();
  const BigNumber gold = gm->Gold;
  // The reference sum gets 30 digits so that its own 384 additions do not round. It adds ore by
  // ore, just as the run does.
  BigNumber exact = BigNumber(0).ToPrecision(30);
  for (int col : {4, 3, 0}) {
    for (int i = 0; i < 128; i++)
      exact += gm->Gold_Buff(g->registry.mine_m->Gold_Balance[size_t(col)]);
    Break(col, 128);
  }
  EXPECT_EQ(inf->AccumGold, exact);
  inf->Game_End();
  EXPECT_EQ(inf->E_Gold_txt->text, Gamemanager::BigNumber_change(exact));
  // The wallet is compared by its difference, so a payment rounded away against the million
  // already held would show here.
  EXPECT_EQ(gm->Gold - gold, exact) << "the panel shows what the ores paid";
}

TEST_F(InfiniteTest, RunEndsOnTimeAndThenNothingScoresOrHurts) {
  inf->MaxScore = 3;
  Enter();
  Break(0, 10);
  // Adding 0.5 before the cut to int rounds to the nearest step, since the float division may land
  // just below a whole number.
  const int steps = int(inf->TimeLimit_max / Time::kFixedDeltaTime + 0.5f);
  const int hurry = int(Infinite_manager::kHurry / Time::kFixedDeltaTime + 0.5f);
  // The three Steps calls stop two steps before the hurry mark, two steps after it and two steps
  // before the end; the last three steps then pass the end by one. The margins keep the checks
  // clear of float drift in the clock.
  Steps(steps - hurry - 2);
  EXPECT_EQ(inf->Limit_Slider->color, inf->Limit_color);
  Steps(4);
  EXPECT_EQ(inf->Limit_Slider->color, inf->Hurry_color) << "the last seconds";
  Steps(hurry - 4);
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_EQ(inf->TimeLimit_txt->text, "0 : 00");  // 0.04 s left shows as 0 : 00
  EXPECT_FALSE(ResultShown());
  Steps(3);
  ASSERT_FALSE(gm->is_gaming);
  EXPECT_TRUE(ResultShown());
  EXPECT_LE(inf->TimeLimit_now, 0.f);
  EXPECT_EQ(inf->TimeLimit_txt->text, "0 : 00") << "never a negative time";
  EXPECT_FLOAT_EQ(inf->Limit_Slider->fill(), 0.f);
  EXPECT_EQ(inf->MaxScore, 10);
  // Both divisions are whole-number ones, 7 / 10 and 3 / 50, so the run earns 0 dia even though it
  // beats the old best.
  EXPECT_EQ(inf->Accum_Dia, (10 - 3) / 10 + 3 / 50);

  // A shot still in flight lands after the end: no damage, no score, no gold.
  Infinite_Ore& ore = *Column(1)->Ores[0];
  const BigNumber gold = gm->Gold;
  Hit(ore, N("1e30"));
  EXPECT_EQ(ore.Health_now, ore.Health_max);
  EXPECT_TRUE(ore.gameObject()->activeSelf());
  EXPECT_EQ(inf->Score_now, 10);
  EXPECT_EQ(gm->Gold, gold);
  // The clock stays stopped and the window stays as it was.
  const std::set<int> columns = InPlay();
  WalkTo(60.f);
  EXPECT_EQ(InPlay(), columns);
  EXPECT_LE(inf->TimeLimit_now, 0.f);
}

TEST_F(InfiniteTest, EndPanelShowsTheRunAndTheHighestClearedOre) {
  const int last = int(g->registry.mine_m->Ore_name.size()) - 1;
  // The score is 128 for a cleared column plus the extra ores, so the rows score 0, 150, 150 and
  // 128. The last row stays below its best of 500 and gets 128 / 50 = 2.
  const struct {
    int best;
    int clear;  // column cleared in the run, -1 for none
    int extra;  // more ores of column 0
    int dia;
    std::string picture;
  } runs[] = {
      {0, -1, 0, 0, "ore:0"},
      {100, 1, 22, 7, "ore:1"},  // 150 over a best of 100
      {150, 3, 22, 3, "ore:3"},  // 150 again: 0 above the best, 150 / 50
      {500, 2, 0, 2, "ore:2"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE("best " + std::to_string(r.best));
    inf->MaxScore = r.best;
    Enter();
    if (r.clear >= 0) Break(r.clear, 128);
    Break(0, r.extra);
    const BigNumber gold = inf->AccumGold;
    inf->Game_End();
    const int score = (r.clear >= 0 ? 128 : 0) + r.extra;
    EXPECT_EQ(inf->E_Score_txt->text, std::to_string(score));
    EXPECT_EQ(inf->E_Gold_txt->text, Gamemanager::BigNumber_change(gold));
    EXPECT_EQ(inf->E_BonusGold_txt->text, Gamemanager::BigNumber_change(gold * BigNumber(3)));
    EXPECT_EQ(inf->E_Dia_txt->text, std::to_string(r.dia));
    EXPECT_EQ(inf->E_BonusDia_txt->text, std::to_string(r.dia * 3));
    EXPECT_EQ(inf->MaxScore, std::max(r.best, score));
    ASSERT_FALSE(inf->Ore_img.empty());
    for (const Image* img : inf->Ore_img) EXPECT_EQ(img->sprite, r.picture);
    EXPECT_TRUE(inf->BonusBtn_obj->activeSelf());
    // The new best mark needs a score strictly above the old best, so the row that equals 150
    // keeps it hidden and only the second row shows it.
    EXPECT_EQ(inf->NewBest_obj->activeSelf(), score > r.best);
    inf->Game_Exit();
  }
  // A cleared column past the ore ladder shows the last ore's picture.
  Enter();
  // Reporting the column directly avoids walking to it; the picture must stop at the last ore just
  // as Reload does.
  inf->OreGrid_Destroyed(last + 12);
  inf->Game_End();
  for (const Image* img : inf->Ore_img) EXPECT_EQ(img->sprite, "ore:" + std::to_string(last));
}

TEST_F(InfiniteTest, BonusPaysTripleOnceWithoutFloatingNumbers) {
  inf->MaxScore = 0;
  Enter();
  // With no best yet, 40 ores give 40 / 10 = 4 dia, so the bonus below must add 12.
  Break(1, 40);
  inf->Game_End();
  const BigNumber run_gold = inf->AccumGold;
  const int dia_figure = inf->Accum_Dia;
  ASSERT_EQ(dia_figure, 4);
  // Taken after Game_End, so the differences below hold the bonus alone and not the run's own
  // gold.
  const BigNumber gold = gm->Gold, accum = gm->Accum_Gold;
  const int dia = gm->Dia;
  const int bonus_sounds = Plays(SFX_type::Bonus);
  Frames(90);  // the run's floating numbers fade
  // Numbers left over from the broken ores would be counted as the bonus's own, so the list has to
  // be empty before the press.
  int live = 0;
  for (const auto& e : gm->gold_system->entries()) live += e.live;
  ASSERT_EQ(live, 0);
  inf->Bonus_View();
  inf->Bonus_View();  // a second press before the grant arrives
  EXPECT_EQ(gm->Gold, gold) << "granted a frame later";
  Frames(2);
  EXPECT_EQ(gm->Gold, gold + run_gold * BigNumber(3));
  EXPECT_EQ(gm->Accum_Gold, accum + run_gold * BigNumber(3));
  EXPECT_EQ(gm->Dia, dia + dia_figure * 3);
  EXPECT_FALSE(inf->BonusBtn_obj->activeSelf());
  EXPECT_EQ(Plays(SFX_type::Bonus), bonus_sounds + 2);
  live = 0;
  for (const auto& e : gm->gold_system->entries()) live += e.live;
  EXPECT_EQ(live, 0) << "the bonus shows no floating number";
}

TEST_F(InfiniteTest, LeavingReturnsToTheMineLastPlayedAndFreesTheColumns) {
  // Stage 2 is entered first so that the return can be told apart from a fall back to some fixed
  // stage.
  g->registry.mine_m->Game_Enter(2);
  Enter();
  Break(0, 3);
  Steps(int(inf->TimeLimit_max / Time::kFixedDeltaTime) + 2);
  ASSERT_TRUE(ResultShown());
  inf->Game_Exit();
  EXPECT_EQ(gm->gameMode, GameMode::Mine);
  EXPECT_TRUE(gm->is_gaming);
  EXPECT_EQ(g->registry.mine_m->Stage_num, 2);
  EXPECT_EQ(g->registry.mine_m->Spawned_Grid.size(), 25u);
  EXPECT_FALSE(ResultShown());
  EXPECT_TRUE(inf->Spawned_Grid.empty());
  EXPECT_EQ(int(inf->NonSpawned_Grid.size()), pool);
  for (Infinite_Grid* c : inf->NonSpawned_Grid) EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_NEAR(g->registry.player->StickToWorld(Vec2(0.f, 1.f)).z, 1.f, 1e-5f)
      << "the mine's camera";
  EXPECT_EQ(g->registry.sfx->BGM_Source->clip, g->registry.sfx->Main_BGM);
  // A new run starts whole again.
  Enter();
  EXPECT_EQ(InPlay(), (std::set<int>{0, 1, 2, 3, 4}));
  // Column 0 lost three ores in the run before, so a full count shows that nothing carries over.
  EXPECT_EQ(Standing(*Column(0)), int(Column(0)->Ores.size()));
  EXPECT_EQ(g->registry.sfx->BGM_Source->clip, g->registry.sfx->Contents_BGM);
}

TEST_F(InfiniteTest, TapsEnterTheRunTakeTheBonusAndLeave) {
  // The three sizes are portrait, landscape and a very tall, narrow screen, so each button must be
  // reachable in all these layouts. Every pass ends back in the mine, where the next one finds the
  // button that starts the run.
  for (Vec2 screen : {Vec2(540.f, 960.f), Vec2(1920.f, 1080.f), Vec2(400.f, 1400.f)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    g->scene.input().screenSize = screen;
    Frames(1);
    UiInput ui(g->scene);
    ui.SetCanvasSize(g->scene.Find("UI")->GetComponent<Canvas>()->CanvasSize(screen));
    // Taps the centre of the object's rectangle. The topmost hit may be a child of the button, so
    // the loop climbs the parents until it meets the button; running out of parents means
    // something else covers it.
    auto tap = [&](const char* path) {
      GameObject* o = g->scene.Find(path);
      ASSERT_TRUE(o && o->activeInHierarchy()) << path;
      Vec2 at = ui.RectOf(*o).center();
      GameObject* hit = ui.HitTest(at);
      while (hit && hit != o) hit = hit->parent();
      ASSERT_EQ(hit, o) << path << " is covered";
      ui.PointerDown(0, at);
      ui.PointerUp(0, at);
      Frames(1);
    };
    tap("UI/Mine/Hud/Challenges/Infinite");
    ASSERT_EQ(gm->gameMode, GameMode::Infinite);
    Break(0, 5);
    inf->Game_End();
    const BigNumber gold = gm->Gold;
    tap("UI/Infinite/ResultPopup/Frame/Bonus");
    // The tap has already run one frame; the grant arrives a frame after the press, so one more is
    // run before the gold is read.
    Frames(1);
    EXPECT_EQ(gm->Gold, gold + inf->AccumGold * BigNumber(3));
    tap("UI/Infinite/ResultPopup/Frame/Leave");
    EXPECT_EQ(gm->gameMode, GameMode::Mine);
  }
}

}  // namespace
