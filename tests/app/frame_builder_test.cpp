// What the client draws, built on the CPU: the canvas takes its size from its match, interface
// meshes stay out of the world, glowing renderers get halos, floating numbers at one spot do not
// print over each other, and a frame of the real game is a handful of draw calls built without
// touching the heap.
#include <gtest/gtest.h>

#include <string>

#include "../headless/test_session.h"
#include "../support/alloc_counter.h"
#include "app/draw/frame.h"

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

  // The 25 chunks' blocks share one instanced batch with the ore atlas.
  const WorldBatch* ores = nullptr;
  for (int i = 0; i < frame.world().batchCount(); i++) {
    const WorldBatch& b = frame.world().batches()[size_t(i)];
    if (s->scene().textures().Name(b.texture) == "ore_atlas") ores = &b;
  }
  ASSERT_NE(ores, nullptr);
  EXPECT_GT(ores->instances.size(), 25u * 300u);
  EXPECT_LE(frame.PlannedDrawCalls(), 12);
  EXPECT_GT(frame.ui().quadCount(), 50);
}

}  // namespace
