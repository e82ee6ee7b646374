// The interface's motion: a pressed button squashes and springs back from wherever it got to,
// with one routine however it is pressed; a reveal list shows its objects in turn; a pattern
// scrolls; the weapon's recoil survives deactivation; a pop-in grows from nothing. And in the
// built game every button squashes, every popup pops in, and nothing else fights a button's
// scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../headless/test_session.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "rewards/reward_views.h"
#include "scene/ui_kit.h"
#include "ui/motion.h"

namespace {

constexpr float kFrame = 0.01f;

// One button of rest scale 2 on a canvas, made as the game makes its buttons.
class BounceBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& root = scene.CreateObject("UI");
    root.AddComponent<Canvas>();
    GameObject& o = ui_kit::Panel(
        scene, root, "Button", ui_kit::Box{Vec2(0.5f), Vec2(0.f), Vec2(200.f, 100.f)}, Color(1.f));
    o.transform().SetLocalScale(Vec3(2.f));
    button = &ui_kit::AddButton(o);
    button->AddOnClick([this] { clicks++; });
    squash = o.GetComponent<BounceBtn>();
    scene.FinishBuild();
    Frame();
  }
  void Frame() { scene.Frame(kFrame); }
  float Scale() const { return button->transform().localScale().x; }
  // Runs frames until the button rests; the largest change of scale in one frame.
  float Settle(int* frames = nullptr) {
    float step = 0.f, last = Scale();
    int n = 0;
    for (; squash->Squashing && n < 1000; n++) {
      Frame();
      step = std::max(step, std::abs(Scale() - last));
      last = Scale();
    }
    if (frames) *frames = n;
    return step;
  }

  Scene scene;
  Button* button = nullptr;
  BounceBtn* squash = nullptr;
  int clicks = 0;
};

TEST_F(BounceBtnTest, ReleaseSpringsBackFromTheScaleReachedWithoutAJump) {
  // The squash takes 0.1 s from 2 to 1.8: at most 0.2 per 10 frames, 0.02 per frame.
  const float kMaxStep = 0.2f * kFrame / squash->UpTime + 1e-4f;
  struct Case {
    int held_frames;
  };
  for (Case c : {Case{1}, Case{3}, Case{6}, Case{30}}) {
    SCOPED_TRACE(c.held_frames);
    button->PointerDown();
    float step = 0.f, last = Scale();
    for (int i = 0; i < c.held_frames; i++) {
      Frame();
      step = std::max(step, std::abs(Scale() - last));
      last = Scale();
      EXPECT_GE(Scale(), 1.8f - 1e-5f);
    }
    const float reached = Scale();
    button->PointerUp();
    Frame();
    EXPECT_GE(Scale(), reached - 1e-5f);  // never down to the full squash first
    step = std::max({step, std::abs(Scale() - reached), Settle()});
    EXPECT_LE(step, kMaxStep);
    EXPECT_EQ(Scale(), 2.f);
  }
}

TEST_F(BounceBtnTest, APressDuringTheReleaseTurnsTheOneRoutineRound) {
  button->PointerDown();
  for (int i = 0; i < 20; i++) Frame();
  button->PointerUp();
  for (int i = 0; i < 4; i++) Frame();
  const int routines = scene.liveRoutineCount();
  ASSERT_EQ(routines, 1);
  const float mid = Scale();
  button->PointerDown();
  EXPECT_EQ(scene.liveRoutineCount(), routines);
  // From where the release stood back to the full squash at the squash's own pace.
  int frames = 0;
  float last = mid;
  while (Scale() > 1.8f + 1e-5f && frames < 100) {
    Frame();
    EXPECT_LE(std::abs(Scale() - last), 0.2f * kFrame / squash->UpTime + 1e-4f);
    last = Scale();
    frames++;
  }
  EXPECT_GE(frames, 9);
  EXPECT_EQ(scene.liveRoutineCount(), routines);
  button->PointerUp();
  Settle();
  EXPECT_EQ(Scale(), 2.f);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(BounceBtnTest, HidingAHeldButtonRestsItAndTheNextPressSquashesAgain) {
  button->PointerDown();
  for (int i = 0; i < 5; i++) Frame();
  button->gameObject()->SetActive(false);
  EXPECT_EQ(Scale(), 2.f);
  EXPECT_FALSE(squash->is_Pressed);
  button->gameObject()->SetActive(true);
  button->PointerDown();
  for (int i = 0; i < 15; i++) Frame();
  EXPECT_NEAR(Scale(), 1.8f, 1e-5f);
}

TEST_F(BounceBtnTest, ASquashedButtonTakesTouchesOverItsWholeRect) {
  UiInput input(scene);
  const Rect rect = input.RectOf(*button->gameObject());
  // Inside the resting rect, outside the squashed one.
  const Vec2 edge(rect.x + 2.f, rect.y + 2.f);
  button->PointerDown();
  for (int i = 0; i < 15; i++) Frame();
  button->PointerUp();
  ASSERT_LT(Scale(), 2.f);
  input.PointerDown(0, edge);
  EXPECT_TRUE(button->pressed());
  input.PointerUp(0, edge);
  EXPECT_EQ(clicks, 1);
}

class RevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &scene.CreateObject("Panel");
    for (int i = 0; i < 3; i++) items.push_back(&scene.CreateObject("Row", host));
    anim = &host->AddComponent<Bounce_Anim>();
    anim->Anim_objs = items;
    anim->Cool = 0.1f;
    host->SetActive(false);
    scene.FinishBuild();
  }
  int Shown() const {
    return int(
        std::count_if(items.begin(), items.end(), [](GameObject* o) { return o->activeSelf(); }));
  }

  Scene scene;
  GameObject* host = nullptr;
  std::vector<GameObject*> items;
  Bounce_Anim* anim = nullptr;
};

TEST_F(RevealTest, ShowsTheFirstAtOnceAndEachNextAfterTheCool) {
  host->SetActive(true);
  EXPECT_EQ(Shown(), 1);
  EXPECT_TRUE(items[0]->activeSelf());
  // Shown counts at 0.05 s, 0.15 s, 0.25 s and 0.35 s.
  const int expected[] = {1, 2, 3, 3};
  for (int want : expected) {
    for (int i = 0; i < 10; i++) scene.Frame(kFrame);
    EXPECT_EQ(Shown(), want);
  }
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(RevealTest, ARestartHidesAllAndRunsOneSequenceAgain) {
  host->SetActive(true);
  for (int i = 0; i < 15; i++) scene.Frame(kFrame);
  ASSERT_EQ(Shown(), 2);
  anim->Anim_Start();
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(scene.liveRoutineCount(), 1);
  for (int i = 0; i < 15; i++) scene.Frame(kFrame);
  EXPECT_EQ(Shown(), 2);
  // Hidden mid-sequence and shown again: from the first once more.
  host->SetActive(false);
  host->SetActive(true);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(RevealTest, AnEmptyListDoesNothing) {
  anim->Anim_objs.clear();
  host->SetActive(true);
  scene.Frame(kFrame);
  EXPECT_EQ(Shown(), 3);  // the rows were never the list's
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST(BackgroundScrollTest, MovesTheRectangleBySpeedTimesFrameAndKeepsItsSize) {
  Scene scene;
  GameObject& o = scene.CreateObject("Pattern");
  auto& img = o.AddComponent<RawImage>();
  img.uvRect = Rect{0.5f, 0.25f, 6.f, 4.f};
  auto& scroll = o.AddComponent<Background_Scroll>();
  scroll.img = &img;
  scroll._x = 0.3f;
  scroll._y = -0.2f;
  scene.FinishBuild();
  scene.Frame(0.5f);
  EXPECT_NEAR(img.uvRect.x, 0.65f, 1e-5f);
  EXPECT_NEAR(img.uvRect.y, 0.15f, 1e-5f);
  // Hours later the position still lies within one repeat, the pattern where it would be.
  for (int i = 0; i < 2000; i++) scene.Frame(0.5f);
  EXPECT_GE(img.uvRect.x, 0.f);
  EXPECT_LT(img.uvRect.x, 1.f);
  EXPECT_NEAR(img.uvRect.x, std::fmod(0.5f + 0.3f * 1000.5f, 1.f), 1e-3f);
  EXPECT_GE(img.uvRect.y, 0.f);
  EXPECT_LT(img.uvRect.y, 1.f);
  EXPECT_EQ(img.uvRect.w, 6.f);
  EXPECT_EQ(img.uvRect.h, 4.f);
  const Rect before = img.uvRect;
  o.SetActive(false);
  scene.Frame(0.5f);
  EXPECT_EQ(img.uvRect.x, before.x);
}

// The weapon's recoil with the gun's object: a trigger while hidden, or a recoil cut short by
// hiding, must not leave the recoil marked as running for good.
TEST(ShootBounceTest, RecoilsAgainAfterBeingHidden) {
  struct Case {
    const char* name;
    int frames_before_hiding;  // -1: triggered while hidden
  };
  for (Case c : {Case{"triggered while hidden", -1}, Case{"hidden mid-recoil", 3}}) {
    SCOPED_TRACE(c.name);
    Scene scene;
    GameObject& gun = scene.CreateObject("Gun");
    auto& recoil = gun.AddComponent<Shoot_Bounce>();
    scene.FinishBuild();
    scene.Frame(kFrame);
    if (c.frames_before_hiding < 0) {
      gun.SetActive(false);
      recoil.Bounce_Start();
    } else {
      recoil.Bounce_Start();
      for (int i = 0; i < c.frames_before_hiding; i++) scene.Frame(kFrame);
      gun.SetActive(false);
    }
    gun.SetActive(true);
    EXPECT_EQ(gun.transform().localPosition(), Vec3(0.f));
    recoil.Bounce_Start();
    float deepest = 0.f;
    for (int i = 0; i < 30; i++) {
      scene.Frame(kFrame);
      deepest = std::min(deepest, gun.transform().localPosition().x);
    }
    EXPECT_NEAR(deepest, recoil.move_Length, 0.02f);
    EXPECT_EQ(gun.transform().localPosition(), Vec3(0.f));
    EXPECT_FALSE(recoil.Bouncing);
  }
}

TEST(BounceStartTest, GrowsFromNothingPastItsRestAndSettlesEachTimeItIsShown) {
  Scene scene;
  GameObject& o = scene.CreateObject("Frame");
  o.transform().SetLocalScale(Vec3(2.f));
  auto& pop = o.AddComponent<BounceStart>();
  o.SetActive(false);
  scene.FinishBuild();
  for (int shown = 0; shown < 2; shown++) {
    o.SetActive(true);
    EXPECT_EQ(o.transform().localScale(), Vec3(0.f));
    float peak = 0.f;
    for (int i = 0; i < 40; i++) {
      scene.Frame(kFrame);
      peak = std::max(peak, o.transform().localScale().x);
    }
    EXPECT_NEAR(peak, 2.f * pop.WantSize, 0.1f);
    EXPECT_LE(peak, 2.f * pop.WantSize + 1e-5f);
    EXPECT_EQ(o.transform().localScale(), Vec3(2.f));
    o.SetActive(false);
  }
}

// The built game: the structure the motion relies on.
class GameMotionTest : public test_support::GameTest {};

TEST_F(GameMotionTest, EveryButtonSquashesAndNothingElseMovesItsScale) {
  int buttons = 0;
  for (const auto& o : g->scene.objects()) {
    if (!o->GetComponent<Button>()) continue;
    buttons++;
    EXPECT_TRUE(o->GetComponent<BounceBtn>()) << o->Path();
    EXPECT_FALSE(o->GetComponent<Bounce>()) << o->Path();
    EXPECT_FALSE(o->GetComponent<BounceStart>()) << o->Path();
  }
  EXPECT_GT(buttons, 50);
  for (const auto& o : g->scene.objects()) {
    const auto* pulse = o->GetComponent<Offer_Pulse>();
    if (pulse && pulse->Button_trans) {
      EXPECT_FALSE(pulse->Button_trans->gameObject()->GetComponent<Button>()) << o->Path();
    }
  }
}

TEST_F(GameMotionTest, EveryPopupPopsInAndItsButtonsStillClickAtOnce) {
  for (const UIElement& e : g->registry.ui_m->uiElements) {
    for (const PopupElement& p : e.popups) {
      GameObject* frame = p.PopupObject->Find("Frame");
      ASSERT_TRUE(frame) << p.name;
      EXPECT_TRUE(frame->GetComponent<BounceStart>()) << p.name;
    }
  }
  // Opened and closed by path in one go, while the frame is still at zero scale.
  auto r = test_support::Run(*session,
                             "click UI/Mine/Hud/Menu/Weapons\n"
                             "click UI/Mine/WeaponPopup/Frame/Close\n");
  EXPECT_EQ(r.failures, 0) << r.err;
  EXPECT_FALSE(g->scene.Find("UI/Mine/WeaponPopup")->activeSelf());
}

}  // namespace
