// What the client draws, built on the CPU: the canvas takes its size from its match, interface
// meshes stay out of the world, glowing renderers get halos, floating numbers at one spot do not
// print over each other, and a frame of the real game is a handful of draw calls built without
// touching the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../headless/test_session.h"
#include "../support/alloc_counter.h"
#include "app/draw/frame.h"
#include "combat/player.h"
#include "modes/monster_manager.h"
#include "progression/inforce_manager.h"

namespace {

class FrameBuilderTest : public ::testing::Test {
 protected:
  FrameBuilderTest() {
    GameObject& cam = scene.CreateObject("Camera");
    cam.transform().SetPosition(Vec3(0.f, 10.f, -7.f));
    cam.transform().LookAt(Vec3(0.f));
    cam.AddComponent<Camera>();
    GameObject& ui = scene.CreateObject("UI");
    canvas = &ui.AddComponent<Canvas>();
    ui_mesh = &scene.CreateObject("Model", &ui).AddComponent<MeshRenderer>();
    numbers = &scene.CreateObject("Numbers").AddComponent<FloatingText>();
  }
  MeshRenderer& WorldMesh() { return scene.CreateObject("Block").AddComponent<MeshRenderer>(); }
  void Build(Vec2 screen = Vec2(540.f, 960.f)) {
    if (!scene.built()) scene.FinishBuild();
    frame.Build(scene, screen);
  }
  int Shapes(FxShape shape) const {
    int n = 0;
    for (size_t i = 0; i < frame.world().fx().size(); i += 4)
      n += frame.world().fx()[i].shape == float(shape);
    return n;
  }

  Scene scene;
  FrameBuilder frame;
  std::string error;
  Canvas* canvas = nullptr;
  MeshRenderer* ui_mesh = nullptr;
  FloatingText* numbers = nullptr;
};

TEST_F(FrameBuilderTest, CanvasSizeFollowsItsMatch) {
  Build(Vec2(540.f, 960.f));
  EXPECT_FLOAT_EQ(frame.ui().canvasSize().x, 1080.f);
  canvas->matchWidthOrHeight = 1.f;  // as the screen-size watcher sets it for a wide window
  Build(Vec2(2400.f, 1080.f));
  EXPECT_FLOAT_EQ(frame.ui().canvasSize().y, 1920.f);
}

TEST_F(FrameBuilderTest, MeshesUnderACanvasAreNotDrawnAsWorld) {
  WorldMesh();
  Build();
  EXPECT_EQ(frame.world().instanceCount(), 1);
}

TEST_F(FrameBuilderTest, OnlyUnlitGlowingRenderersGetAHalo) {
  MeshRenderer& bullet = WorldMesh();
  bullet.unlit = true;
  bullet.emission = Color(0.2f, 0.8f, 1.f, 1.f);
  WorldMesh().emission = Color(1.f);  // a lit lamp: its own colour is enough
  WorldMesh().unlit = true;           // unlit but dark
  Build();
  EXPECT_EQ(Shapes(FxShape::Glow), 1);
}

TEST_F(FrameBuilderTest, ABeamRunsFromItsStartToItsEndWithItsParticlesUpToTheEnd) {
  GameObject& o = scene.CreateObject("Beam");
  o.transform().SetPosition(Vec3(0.f, 0.5f, 0.f));
  Beam& beam = o.AddComponent<Beam>();
  beam.startPoint = Vec3(0.f, 0.5f, 0.f);
  beam.endPoint = Vec3(0.f, 0.5f, 5.f);
  beam.distance = 5.f;
  // The last particle starts past the end (a beam cut short since it was laid out).
  Beam::Particle dots[4];
  for (int i = 0; i < 4; i++) dots[i] = {Vec3(0.f, 0.f, 2.f * float(i)), Vec3(0.f, 0.f, 2.f), {}};
  beam.SetParticles(dots, 4);
  Build();
  const auto& fx = frame.world().fx();
  int lines = 0;
  for (size_t i = 0; i < fx.size(); i += 4) {
    if (fx[i].shape != float(FxShape::Line)) continue;
    lines++;
    EXPECT_LT(glm::distance((fx[i].position + fx[i + 3].position) * 0.5f, beam.startPoint), 1e-4f);
    EXPECT_LT(glm::distance((fx[i + 1].position + fx[i + 2].position) * 0.5f, beam.endPoint),
              1e-4f);
  }
  EXPECT_EQ(lines, 2);                      // the glow and the core
  EXPECT_EQ(Shapes(FxShape::Glow), 3 + 1);  // three particles and the hot spot at the end

  o.SetActive(false);
  Build();
  EXPECT_EQ(Shapes(FxShape::Line) + Shapes(FxShape::Glow), 0);
}

TEST_F(FrameBuilderTest, NumbersEmittedAtOneSpotSpreadApart) {
  for (int i = 0; i < 3; i++) numbers->Emit("225", Vec3(0.f), Color(1.f));
  Build();
  const auto& labels = frame.world().floatingLabels();
  ASSERT_EQ(labels.size(), 3u);
  for (size_t i = 0; i < labels.size(); i++) {
    for (size_t j = i + 1; j < labels.size(); j++) {
      EXPECT_GT(glm::distance(labels[i].screen, labels[j].screen), 2.f) << i << " " << j;
    }
  }
}

// The labels' text boxes in pixels, measured with the real font as the interface lays them out.
std::vector<Rect> LabelBoxes(FrameBuilder& frame) {
  std::vector<Rect> boxes;
  TextLayout layout;
  std::vector<LaidItem> laid;
  TextStyle style;
  style.bold = true;
  style.wrap = false;
  for (const FloatingLabel& l : frame.world().floatingLabels()) {
    style.size = l.pixelSize;
    TextBlock b =
        layout.Layout(l.text.data(), style, Rect{0.f, 0.f, 1.f, 1.f}, frame.glyphs(), laid);
    boxes.push_back(
        {l.screen.x - b.size.x * 0.5f, l.screen.y - l.pixelSize * 0.5f, b.size.x, l.pixelSize});
  }
  return boxes;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(FrameBuilderTest, BurstsOfNumbersNeverPrintOverEachOther) {
  if (!frame.LoadFonts(VS_FONT_DIR, error)) GTEST_SKIP() << error;
  FloatingText& gold = scene.CreateObject("Gold").AddComponent<FloatingText>();
  struct Case {
    const char* name;
    int count, per_frame;
    float apart;  // world units between successive spots
    FloatingText* system;
    const char* text;
    float size;
  };
  const Case cases[] = {
      {"one frame, one spot", 4, 4, 0.f, numbers, "225", 1.f},
      {"a burst on one ore", 9, 1, 0.f, numbers, "1.12k", 0.9f},
      {"neighbouring ores", 5, 5, 0.5f, &gold, "+1.23k", 2.f},
      {"a blast row", 8, 2, 1.f, &gold, "+360", 2.f},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.count; i++) {
      c.system->Emit(c.text, Vec3(c.apart * float(i), 0.f, 0.f), Color(1.f), c.size);
      // Each number is placed the first frame it shows, as in play.
      if ((i + 1) % c.per_frame == 0) {
        Build();
        scene.Frame(1.f / 60.f);
      }
    }
    scene.Frame(0.15f);  // past the pop, at the settled size
    Build();
    std::vector<Rect> boxes = LabelBoxes(frame);
    ASSERT_EQ(int(boxes.size()), c.count) << c.name;
    for (size_t i = 0; i < boxes.size(); i++) {
      for (size_t j = i + 1; j < boxes.size(); j++)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << c.name << ": " << i << " and " << j;
    }
    scene.Frame(2.f);  // every number of the case gone
  }
}

TEST_F(FrameBuilderTest, ANewNumberLeavesTheShownOnesWhereTheyAre) {
  for (int i = 0; i < 3; i++) numbers->Emit("225", Vec3(0.f), Color(1.f));
  Build();
  std::vector<Vec2> before;
  for (const FloatingLabel& l : frame.world().floatingLabels()) before.push_back(l.screen);
  numbers->Emit("225", Vec3(0.f), Color(1.f));
  Build();
  std::vector<Vec2> after;
  for (const FloatingLabel& l : frame.world().floatingLabels()) after.push_back(l.screen);
  ASSERT_EQ(after.size(), 4u);
  for (Vec2 p : before) EXPECT_NE(std::find(after.begin(), after.end(), p), after.end());
}

// A number that would show under a panel of the interface is left out; the others go into the
// stream before the interface, so that any panel drawn later covers them.
TEST_F(FrameBuilderTest, NumbersUnderAPanelAreLeftOutAndTheRestDrawUnderTheInterface) {
  if (!frame.LoadFonts(VS_FONT_DIR, error)) GTEST_SKIP() << error;
  const Vec2 screen(540.f, 960.f);
  numbers->Emit("111", Vec3(-2.f, 0.f, 2.f), Color(1.f));
  numbers->Emit("22", Vec3(2.f, 0.f, -2.f), Color(1.f));
  Build(screen);
  const auto& labels = frame.world().floatingLabels();
  ASSERT_EQ(labels.size(), 2u);
  const FloatingLabel& hidden = std::string(labels[0].text.data()) == "111" ? labels[0] : labels[1];
  // A panel over the first number only, in canvas units (half a pixel each at this size).
  GameObject& panel = scene.CreateObject("Panel", canvas->gameObject());
  panel.AddComponent<RectTransform>().Place(Vec2(0.f), hidden.screen * 2.f,
                                            hidden.half * 4.f + Vec2(10.f));
  panel.AddComponent<Image>().color = Color(0.1f, 0.1f, 0.1f, 0.97f);
  scene.FinishBuild();
  Build(screen);
  const auto& v = frame.ui().vertices();
  int glyphs = 0;
  size_t last_glyph = 0, first_solid = v.size();
  for (size_t i = 0; i < v.size(); i += 4) {
    if (v[i].shape.w == float(UiMode::Glyph)) {
      glyphs++;
      last_glyph = i;
    } else if (v[i].shape.w == float(UiMode::Solid)) {
      first_solid = std::min(first_solid, i);
    }
  }
  EXPECT_EQ(glyphs, 2) << "only the number clear of the panel is drawn";
  EXPECT_LT(last_glyph, first_solid) << "numbers come before the interface";
}

TEST_F(FrameBuilderTest, TheOverlaySitsInTheTopLeftCornerOverTheInterface) {
  if (!frame.LoadFonts(VS_FONT_DIR, error)) GTEST_SKIP() << error;
  const Vec2 screen(540.f, 960.f);
  Build(screen);
  size_t before = frame.ui().vertices().size();
  frame.AddOverlay("60 fps  16.7 ms  work 4.0 ms");
  const auto& v = frame.ui().vertices();
  ASSERT_GT(v.size(), before + 4 * 20);  // a backing panel and the glyphs, drawn last
  for (size_t i = before; i < v.size(); i++) {
    Vec2 p = (v[i].position + 1.f) * 0.5f * screen;
    EXPECT_LT(p.x, screen.x * 0.75f);
    EXPECT_GT(p.y, screen.y * 0.9f);
  }
}

// The solid quads of the interface whose half width is `half` pixels, as centres and colours.
struct SolidQuad {
  Vec2 centre;
  Color color;
  float ring;
};
std::vector<SolidQuad> SolidQuadsOfHalfWidth(const FrameBuilder& frame, Vec2 screen, float half) {
  std::vector<SolidQuad> found;
  const auto& v = frame.ui().vertices();
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    if (v[i].shape.w != float(UiMode::Solid) || std::abs(v[i].shape.x - half) > 0.01f) continue;
    Vec2 clip = (v[i].position + v[i + 2].position) * 0.5f;
    uint32_t c = v[i].color;
    Color color(float(c & 255U), float((c >> 8) & 255U), float((c >> 16) & 255U), float(c >> 24));
    found.push_back({(clip + 1.f) * 0.5f * screen, color / 255.f, v[i].params.x});
  }
  return found;
}

TEST_F(FrameBuilderTest, AStickSetByKeysDrawsItsKnobWhereTheReadingPutsIt) {
  GameObject& area = scene.CreateObject("Stick", canvas->gameObject());
  area.AddComponent<RectTransform>().Stretch();
  auto& stick = area.AddComponent<VirtualJoystick>();
  const Vec2 screen(540.f, 960.f);
  const float scale = 0.5f;  // 540 pixels for the 1080 canvas units
  const Vec2 rest = screen * 0.5f;
  for (Vec2 reading : {Vec2(0.f), Vec2(1.f, 0.f), Vec2(0.f, -0.5f)}) {
    stick.SetValue(reading);
    Build(screen);
    auto knobs = SolidQuadsOfHalfWidth(frame, screen, stick.radius * scale * 0.46f);
    ASSERT_EQ(knobs.size(), 1u);
    Vec2 want = rest + reading * stick.radius * scale;
    EXPECT_NEAR(knobs[0].centre.x, want.x, 0.5f) << reading.x << "," << reading.y;
    EXPECT_NEAR(knobs[0].centre.y, want.y, 0.5f) << reading.x << "," << reading.y;
  }
}

TEST_F(FrameBuilderTest, AStickRingHasALightAndADarkEdgeSoItShowsOnAnyGround) {
  GameObject& area = scene.CreateObject("Stick", canvas->gameObject());
  area.AddComponent<RectTransform>().Stretch();
  const float radius = area.AddComponent<VirtualJoystick>().radius * 0.5f;
  Build(Vec2(540.f, 960.f));
  float lightest = 0.f, darkest = 1.f;
  for (float half : {radius, radius + 1.f, radius + 2.f, radius + 3.f}) {
    for (const SolidQuad& q : SolidQuadsOfHalfWidth(frame, Vec2(540.f, 960.f), half)) {
      if (q.ring <= 0.f || q.color.a < 0.3f) continue;  // rings that stand out, not the faint disc
      float luma = 0.3f * q.color.r + 0.6f * q.color.g + 0.1f * q.color.b;
      lightest = std::max(lightest, luma);
      darkest = std::min(darkest, luma);
    }
  }
  EXPECT_GT(lightest, 0.8f);
  EXPECT_LT(darkest, 0.2f);
}

TEST_F(FrameBuilderTest, AButtonIsDrawnAtItsOwnScaleWhetherPressedOrNot) {
  // 200 x 100 canvas units at the centre: 100 x 50 pixels on a 540 x 960 screen.
  GameObject& o = scene.CreateObject("Button", canvas->gameObject());
  o.AddComponent<RectTransform>().Place(Vec2(0.5f), Vec2(0.f), Vec2(200.f, 100.f));
  o.AddComponent<Image>().color = Color(1.f);
  Button& button = o.AddComponent<Button>();
  struct Case {
    float scale;
    bool pressed;
  };
  for (Case c : {Case{1.f, false}, Case{1.f, true}, Case{0.9f, true}, Case{1.2f, false}}) {
    o.transform().SetLocalScale(Vec3(c.scale));
    if (c.pressed) button.PointerDown();
    Build();
    // The squash is the scale the button's motion gives it, about its centre; a press adds none.
    auto quads = SolidQuadsOfHalfWidth(frame, Vec2(540.f, 960.f), 50.f * c.scale);
    ASSERT_EQ(quads.size(), 1u) << c.scale << " " << c.pressed;
    EXPECT_NEAR(quads[0].centre.x, 270.f, 0.01f);
    EXPECT_NEAR(quads[0].centre.y, 480.f, 0.01f);
    button.PointerUp();
  }
}

TEST_F(FrameBuilderTest, ARepeatedPictureSpansItsTextureRectangleFromItsOwnCell) {
  GameObject& o = scene.CreateObject("Pattern", canvas->gameObject());
  o.AddComponent<RectTransform>().Stretch();
  auto& raw = o.AddComponent<RawImage>();
  raw.texture = "pattern:diamonds";
  raw.color = Color(1.f, 1.f, 1.f, 0.5f);
  frame.pictures().Get("icon:gold");  // the pattern is not in the atlas's first cell
  const PictureAtlas::Entry cell = frame.pictures().Get("pattern:diamonds");
  ASSERT_NE(Vec2(cell.uv), Vec2(0.f));
  for (Rect tiles : {Rect{0.f, 0.f, 1.f, 1.f}, Rect{0.25f, 0.75f, 6.f, 9.5f}}) {
    raw.uvRect = tiles;
    Build();
    const UiVertex* q = nullptr;
    const auto& v = frame.ui().vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
      if (v[i].shape.w == float(UiMode::Tiled)) q = &v[i];
    }
    ASSERT_TRUE(q);
    EXPECT_EQ(q->params, Vec2(cell.uv.x, cell.uv.y));
    // Corners from the lower left: u runs with the rectangle, picture v down from its top.
    EXPECT_EQ(q[0].uv, Vec2(tiles.x, -tiles.y));
    EXPECT_EQ(q[2].uv, Vec2(tiles.x + tiles.w, -(tiles.y + tiles.h)));
    EXPECT_EQ(q[0].position, Vec2(-1.f));
    EXPECT_EQ(q[2].position, Vec2(1.f));
  }
}

// The pictures drawn in the interface: their atlas windows and centres in pixels.
struct DrawnPicture {
  Vec4 uv;
  Vec2 centre;
};
std::vector<DrawnPicture> Pictures(const FrameBuilder& frame, Vec2 screen) {
  std::vector<DrawnPicture> found;
  const auto& v = frame.ui().vertices();
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    if (v[i].shape.w != float(UiMode::Picture)) continue;
    Vec2 clip = (v[i].position + v[i + 2].position) * 0.5f;
    found.push_back({Vec4(v[i + 3].uv.x, v[i + 3].uv.y, v[i + 1].uv.x, v[i + 1].uv.y),
                     (clip + 1.f) * 0.5f * screen});
  }
  return found;
}

TEST_F(FrameBuilderTest, ASpriteTagShowsIconNOfTheLabelsOwnSheetOrOfTheSharedOne) {
  if (!frame.LoadFonts(VS_FONT_DIR, error)) GTEST_SKIP() << error;
  TextLabel& label = scene.CreateObject("Text", canvas->gameObject()).AddComponent<TextLabel>();
  label.gameObject()->AddComponent<RectTransform>().Stretch();
  struct Case {
    const char* text;
    std::vector<std::string> sheet;
    std::vector<const char*> drawn;
  };
  const Case cases[] = {
      {"3 <sprite=0> 4", {}, {"icon:gold"}},
      {"<sprite=1><sprite=2>", {}, {"icon:dia", "icon:ruby"}},
      {"3 <sprite=0> 4", {"arrow"}, {"arrow"}},
      {"<sprite=0><sprite=1>", {"arrow"}, {"arrow"}},  // past the sheet's end: nothing
  };
  for (const Case& c : cases) {
    label.text = c.text;
    label.spriteSheet = c.sheet;
    Build();
    std::vector<Vec4> want, drawn;
    for (const char* name : c.drawn) want.push_back(frame.pictures().Get(name).uv);
    for (const DrawnPicture& p : Pictures(frame, Vec2(540.f, 960.f))) drawn.push_back(p.uv);
    EXPECT_EQ(drawn, want) << c.text << " with " << c.sheet.size() << " icons";
  }
}

TEST(FrameBuilderGame, ReinforcementValuesShowAnArrowBetweenNowAndNext) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  test_support::Run(*s, "popup Mine 4 open\nrun 0.5\n");
  FrameBuilder frame;
  std::string error;
  ASSERT_TRUE(frame.LoadFonts(VS_FONT_DIR, error)) << error;
  frame.Build(s->scene(), Vec2(1080.f, 1920.f));
  Vec4 arrow = frame.pictures().Get("arrow").uv;
  // The reference screen: canvas units are pixels.
  UiInput ui(s->scene());
  std::vector<DrawnPicture> drawn = Pictures(frame, Vec2(1080.f, 1920.f));
  for (const Inforce_Card* card : s->game().registry.inforce_m->Cards) {
    ASSERT_NE(card->Value_txt->text.find(" <sprite=0> "), std::string::npos);
    Rect r = ui.RectOf(*card->Value_txt->gameObject());
    std::vector<Vec4> in_row;
    for (const DrawnPicture& p : drawn) {
      if (r.Contains(p.centre)) in_row.push_back(p.uv);
    }
    EXPECT_EQ(in_row, std::vector<Vec4>{arrow}) << card->Value_txt->text;
  }
}

TEST(FrameBuilderGame, AFrameOfTheMineIsFewCallsAndNeedsNoHeap) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  // Walk in and fire into the blocks: bullets, impacts, dust and numbers are all on screen.
  test_support::Run(*s, "stick left 0.3 1\nrun 1\nstick left 0 0\nstick right 0.2 1\nrun 2\n");
  FrameBuilder frame;
  std::string error;
  ASSERT_TRUE(frame.LoadFonts(VS_FONT_DIR, error)) << error;
  for (int i = 0; i < 3; i++) frame.Build(s->scene(), Vec2(1080.f, 1920.f));
  StartCountingAllocations();
  frame.Build(s->scene(), Vec2(1080.f, 1920.f));
  EXPECT_EQ(StopCountingAllocations(), 0);

  // The blocks in view share one instanced batch with the ore atlas; the rest of the 25 chunks'
  // blocks are left out.
  const WorldBatch* ores = nullptr;
  for (int i = 0; i < frame.world().batchCount(); i++) {
    const WorldBatch& b = frame.world().batches()[size_t(i)];
    if (s->scene().textures().Name(b.texture) == "ore_atlas") ores = &b;
  }
  ASSERT_NE(ores, nullptr);
  EXPECT_GT(ores->instances.size(), 300u);
  EXPECT_LT(ores->instances.size(), 25u * 300u);
  EXPECT_LE(frame.PlannedDrawCalls(), 12);
  EXPECT_GT(frame.ui().quadCount(), 50);
}

// Halfway between the player and the boss, the Mine view would leave the player below the screen:
// a boss run widens it so that both stay in the portrait frame, and leaving gives the Mine view
// back.
TEST(FrameBuilderGame, ABossRunKeepsThePlayerAndTheBossInView) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  GameScene& g = s->game();
  FrameBuilder frame;
  const Vec2 screen(1080.f, 1920.f);
  auto on_screen = [&](Vec3 at) {
    Vec3 p = frame.world().camera().Project(at);
    return p.z > 0.f && p.x > 0.f && p.x < screen.x && p.y > 0.f && p.y < screen.y;
  };
  frame.Build(s->scene(), screen);
  const Vec3 mine_eye = frame.world().camera().position - g.registry.player->transform().position();

  Monster_manager& m = *g.registry.monster_m;
  m.Game_Enter();
  g.Step(1.f / 60.f);
  frame.Build(s->scene(), screen);
  EXPECT_TRUE(on_screen(g.registry.player->transform().position()));
  EXPECT_TRUE(on_screen(m.Boss_monster->transform().position()));

  m.Game_Fail();
  m.Game_Exit();
  g.Step(1.f / 60.f);
  frame.Build(s->scene(), screen);
  const Vec3 eye = frame.world().camera().position - g.registry.player->transform().position();
  EXPECT_NEAR(glm::length(eye - mine_eye), 0.f, 1e-3f);
}

}  // namespace

// A picture name the painter does not know draws a plain tinted square: every picture the scene
// names, and every boss portrait a stage panel can show, must be one it paints.
TEST(FrameBuilderGame, EveryPictureTheSceneNamesIsPainted) {
  test_support::TempDir dir;
  std::unique_ptr<Session> s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  std::set<std::string> names;
  for (const auto& o : s->scene().objects()) {
    if (const Image* img = o->GetComponent<Image>(); img && !img->sprite.empty())
      names.insert(img->sprite);
  }
  for (const std::string& n : s->game().registry.monster_m->Monster_sprites) names.insert(n);
  ASSERT_GT(names.size(), 50u);
  for (const std::string& n : names) {
    Painter painter(PictureAtlas::kCell);
    EXPECT_TRUE(PaintPicture(n, painter)) << n;
  }
  Painter painter(PictureAtlas::kCell);
  EXPECT_FALSE(PaintPicture("boss:50", painter));  // past the ladder
}

// Opaque panels occlude what lies under them, inside their rounded corners, at their own place
// in the interface's stream; translucent panels, rings and small rects do not.
TEST(UiOccluders, OnlyOpaquePanelsAtTheirPlaceInTheStream) {
  GlyphCache glyphs;
  PictureAtlas pictures;
  UiBatcher ui(glyphs, pictures);
  ui.Begin(Vec2(200.f, 100.f));
  const struct {
    Vec2 min, max;
    float alpha, radius, ring;
    bool occludes;
  } rects[] = {
      {{0.f, 0.f}, {200.f, 100.f}, 0.7f, 0.f, 0.f, false},   // a dim backdrop
      {{10.f, 10.f}, {110.f, 90.f}, 0.97f, 9.f, 0.f, true},  // a popup's frame
      {{120.f, 10.f}, {190.f, 90.f}, 1.f, 0.f, 4.f, false},  // a ring
      {{150.f, 20.f}, {170.f, 40.f}, 1.f, 0.f, 0.f, false},  // too small to be worth it
      {{120.f, 50.f}, {190.f, 90.f}, 1.f, 0.f, 0.f, true},   // a card
  };
  for (const auto& r : rects)
    ui.AddRect(r.min, r.max, Color(0.2f, 0.3f, 0.4f, r.alpha), r.radius, r.ring);
  const std::vector<UiBatcher::Occluder>& o = ui.occluders();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].quad, 1);
  EXPECT_EQ(o[1].quad, 4);
  // The frame's inside less its corner radius and a pixel, in clip space.
  EXPECT_NEAR(o[0].rect.x, 20.f / 100.f - 1.f, 1e-6f);
  EXPECT_NEAR(o[0].rect.w, 80.f / 50.f - 1.f, 1e-6f);

  // Floating numbers go in front of the stream: the panels' places move up by their quads.
  ASSERT_TRUE(glyphs.Load(std::string(VS_FONT_DIR) + "/NanumGothic.ttf",
                          std::string(VS_FONT_DIR) + "/NanumGothicBold.ttf"));
  FloatingLabel number;
  std::snprintf(number.text.data(), number.text.size(), "+12");
  number.screen = Vec2(50.f, 50.f);
  number.pixelSize = 20.f;
  int before = ui.quadCount();
  ui.AddFloatingLabels({number});
  int numbers = ui.quadCount() - before;
  ASSERT_GT(numbers, 0);
  EXPECT_EQ(ui.occluders()[0].quad, 1 + numbers);
  EXPECT_EQ(ui.occluders()[1].quad, 4 + numbers);
}
