// Ray casts through a field the size of the mine's neighbourhood: 5 x 5 chunks of 20 x 20 unit
// ore boxes (10,000 colliders). The rays skim just over the ores, so each one walks its whole
// length past every ore below it and hits nothing: the most a cast can cost. Counters:
//   frame_pct  time per cast as a percentage of a 60 Hz frame (16.7 ms)
//   hit        1 when the ray hit something (these rays are meant to miss)
#include <benchmark/benchmark.h>

#include "frame_percent.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace {

constexpr int kChunks = 5;
constexpr int kChunkSize = 20;
constexpr float kFieldMin = -50.f;   // the field spans [-50, 50] on x and z
constexpr float kSkimHeight = 1.5f;  // the ores stand from 0 to 1

// Ores as the mine lays them out: children of a chunk object each, one unit apart.
void BuildField(Scene& s) {
  for (int cz = 0; cz < kChunks; cz++) {
    for (int cx = 0; cx < kChunks; cx++) {
      GameObject& chunk = s.CreateObject("Chunk");
      chunk.transform().SetLocalPosition(
          Vec3(kFieldMin + float(cx * kChunkSize), 0.f, kFieldMin + float(cz * kChunkSize)));
      for (int j = 0; j < kChunkSize; j++) {
        for (int i = 0; i < kChunkSize; i++) {
          GameObject& ore = s.CreateObject("Ore", &chunk);
          ore.transform().SetLocalPosition(Vec3(float(i) + 0.5f, 0.5f, float(j) + 0.5f));
          ore.AddComponent<Collider>();
        }
      }
    }
  }
  s.FinishBuild();
}

// Built once for every case.
Physics& FieldPhysics() {
  static Scene scene;
  static const bool built = (BuildField(scene), true);
  (void)built;
  return scene.physics();
}

// Args: the ray's length and whether it runs diagonally (1) or along x (0).
void BM_Raycast(benchmark::State& state) {
  Physics& physics = FieldPhysics();
  const float length = float(state.range(0));
  const bool diagonal = state.range(1) != 0;
  // Off the cell corners and edges, as a shot from a walking player would be; both rays stay over
  // the field for their whole length.
  const Vec3 origin =
      diagonal ? Vec3(-45.3f, kSkimHeight, -45.6f) : Vec3(-49.7f, kSkimHeight, 0.4f);
  const Vec3 dir = diagonal ? Vec3(1.f, 0.f, 1.f) : Vec3(1.f, 0.f, 0.f);
  bool hit = false;
  WorkTimer timer;  // around the whole loop: one cast is too short to time alone
  timer.Start();
  for (auto _ : state) {
    RaycastHit h;
    hit = physics.Raycast(origin, dir, length, kAllLayers, h);
    benchmark::DoNotOptimize(h);
  }
  timer.Stop();
  state.counters["frame_pct"] = timer.FramePercent(state);
  state.counters["hit"] = hit ? 1.0 : 0.0;
}
BENCHMARK(BM_Raycast)
    ->ArgNames({"length", "diagonal"})
    ->Args({25, 0})
    ->Args({25, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
