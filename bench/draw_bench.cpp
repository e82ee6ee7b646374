// The CPU side of drawing one frame of the real game scene: the scene walk, the world's
// instance lists and effects, and the interface stream, as the client does before it uploads.
// All 25 chunks of the neighbourhood are in the instance lists (nothing is culled), so this is
// the full load. BM_FirstFrameArt is the art the client makes before its first frame (fonts,
// glyphs, pictures, world textures), made from scratch (/0) and read from the art cache file
// (/1); compare the two in one run. BM_FirstStartArt is the same for the window's real first frame,
// the start screen at 540 x 960: made from scratch (/0), read from the data directory's cache
// (/1), read from the art made at build time (/2, prebuilt_art.h). Counters:
//   frame_pct  time per frame in percent of one 60 Hz frame (16.7 ms); the budget for this work
//              is 2 ms, 12 percent
//   calls      draw calls the renderer issues for the frame
//   instances  world instances, quads = effect quads + interface quads
//   allocs     heap allocations per frame after warm-up (the goal is 0)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/draw/frame.h"
#include "app/draw/prebuilt_art.h"
#include "frame_percent.h"
#include "headless/session.h"
#include "temp_dir.h"

namespace {

const Vec2 kScreen(1080.f, 1920.f);

// The game started in a private data directory and played into the state a script gives.
class PlayedGame {
 public:
  explicit PlayedGame(const std::string& script) {
    std::string error;
    session_ = Session::Create(SessionOptions{.data_dir = dir_.path(), .seed = 11}, error);
    if (!session_) return;
    std::istringstream in(script);
    std::ostringstream out, err;
    session_->RunLines(in, out, err);
  }
  Session* session() { return session_.get(); }

 private:
  test_support::TempDir dir_;  // outlives the session, which may save into it
  std::unique_ptr<Session> session_;
};

void DrawFrame(benchmark::State& state, const char* script) {
  PlayedGame game(script);
  FrameBuilder frame;
  std::string error;
  if (!game.session() || !frame.LoadFonts(VS_FONT_DIR, error)) {
    state.SkipWithError(error.empty() ? "the game did not start" : error.c_str());
    return;
  }
  Scene& scene = game.session()->scene();
  // Warm-up: the lists reach their size and every glyph and picture on screen is made.
  for (int i = 0; i < 3; i++) frame.Build(scene, kScreen);

  int64_t allocations = 0;
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    StartCountingAllocations();
    frame.Build(scene, kScreen);
    allocations += StopCountingAllocations();
    timer.Stop();
    benchmark::DoNotOptimize(frame.ui().vertices().data());
  }
  double n = double(state.iterations());
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["calls"] = frame.PlannedDrawCalls();
  state.counters["instances"] = frame.world().instanceCount();
  state.counters["quads"] = double(frame.world().fx().size() / 4 + size_t(frame.ui().quadCount()));
  state.counters["allocs"] = double(allocations) / n;
}

// Mining: the player walks in, then fires into the blocks (bullets, impacts, dust and floating
// numbers are all on screen).
void BM_DrawFrame_Mining(benchmark::State& state) {
  DrawFrame(state,
            "give gold 1e6\nstick left 0.3 1\nrun 1\nstick left 0 0\nstick right 0.2 1\nrun 2\n");
}
BENCHMARK(BM_DrawFrame_Mining)->Unit(benchmark::kMicrosecond);

// The ore collection open over the field: the heaviest interface, a card per ore kind.
void BM_DrawFrame_CollectionPopup(benchmark::State& state) {
  DrawFrame(state, "run 1\nclick UI/Mine/Hud/Menu/Collection\nrun 0.5\n");
}
BENCHMARK(BM_DrawFrame_CollectionPopup)->Unit(benchmark::kMicrosecond);

void BM_FirstFrameArt(benchmark::State& state) {
  PlayedGame game("run 0.1\n");
  test_support::TempDir dir;
  std::filesystem::path file = dir.path() / "art.bin";
  constexpr uint64_t kKey = 1;
  bool cached = state.range(0) == 1;
  std::string error;
  auto first_frame = [&](FrameBuilder& frame) {
    if (cached) frame.artCache().Load(file, kKey);
    if (!frame.LoadFonts(VS_FONT_DIR, error)) return false;
    frame.Build(game.session()->scene(), kScreen);
    frame.WorldBitmap("ore_atlas");
    frame.WorldBitmap("ground");
    return true;
  };
  FrameBuilder once;
  if (!game.session() || !first_frame(once) || !once.artCache().Save(file, kKey, &error)) {
    state.SkipWithError(error.empty() ? "the game did not start" : error.c_str());
    return;
  }
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    FrameBuilder frame;
    first_frame(frame);
    benchmark::DoNotOptimize(frame.pictures().bitmap().rgba.data());
    timer.Stop();
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["cache_bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_FirstFrameArt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FirstStartArt(benchmark::State& state) {
  test_support::TempDir data, dir;
  std::string error;
  std::unique_ptr<Session> s = Session::Create(
      SessionOptions{.data_dir = data.path(), .seed = 11, .start_screen = true}, error);
  std::filesystem::path cache = dir.path() / "art.bin", prebuilt = dir.path() / "prebuilt.bin";
  const uint64_t key = PrebuiltArtKey(VS_FONT_DIR);
  FrameBuilder once, made;
  if (!s || !once.LoadFonts(VS_FONT_DIR, error) || !made.LoadFonts(VS_FONT_DIR, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  once.Build(s->scene(), kPrebuiltScreen);
  {
    // The prebuilt art from a game of its own, as the build makes it.
    test_support::TempDir other;
    std::unique_ptr<Session> tool = Session::Create(
        SessionOptions{.data_dir = other.path(), .seed = 1, .start_screen = true}, error);
    if (!tool || !MakePrebuiltArt(tool->game(), made, error) ||
        !made.artCache().Save(prebuilt, key, &error) || !once.artCache().Save(cache, key, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  WorkTimer timer;
  for (auto _ : state) {
    timer.Start();
    FrameBuilder frame;
    if (state.range(0) == 1) frame.artCache().Load(cache, key);
    if (state.range(0) == 2) frame.prebuiltArt().Load(prebuilt, key);
    frame.LoadFonts(VS_FONT_DIR, error);
    frame.Build(s->scene(), kPrebuiltScreen);
    benchmark::DoNotOptimize(frame.pictures().bitmap().rgba.data());
    timer.Stop();
    state.counters["painted"] = double(frame.artCache().changed());
  }
  state.counters["frame_pct"] = timer.FramePercent(state);
}
BENCHMARK(BM_FirstStartArt)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
