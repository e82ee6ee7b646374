// The world as draw data: the camera's view, the light, one instance list per mesh kind and
// texture, and the translucent effects (particles, aim lines, sight cones, beams) as quads.
// Floating numbers come out as screen-space labels for the interface pass. No GPU here.
//
// A software rasteriser stands for a phone's fill rate here, so the opaque world is laid out to
// shade each pixel about once: only what the camera can see, nearest first so that the depth
// test turns away what lies behind before it is shaded, and the floors under it all last.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/draw/scene_index.h"

struct WorldInstance {
  Mat4 model{1.f};
  Vec4 color{1.f};
  Vec4 emission{0.f};  // rgb; w = 1 when unlit
  Vec4 baseMapST{1.f, 1.f, 0.f, 0.f};
};

struct WorldBatch {
  Mesh mesh = Mesh::Cube;
  TextureId texture = kNoTexture;
  bool transparent = false;
  std::vector<WorldInstance> instances;
};

// Glow adds light (bullets' halos); the others blend over what is behind them.
enum class FxShape : uint8_t { Disc, Line, Fan, Glow };

// Four per quad, corners in order around it.
struct FxVertex {
  Vec3 position{0.f};
  Vec2 uv{0.f};
  uint32_t color = 0;  // RGBA8, straight alpha
  float shape = 0.f;   // FxShape
};

struct CameraView {
  bool valid = false;
  Mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
  Vec3 position{0.f}, forward{0.f, 0.f, 1.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Color background{0.1f, 0.1f, 0.12f, 1.f};
  float fogStart = 20.f, fogEnd = 35.f;
  Vec2 viewport{1.f};
  // Screen pixels (x right, y up, origin bottom-left) and the view depth; depth <= 0 is behind.
  Vec3 Project(Vec3 world) const;
  // The point under a screen pixel on the horizontal plane at height y; false if the ray misses.
  bool GroundPoint(Vec2 screen, float y, Vec3& out) const;
};

struct LightInfo {
  Vec3 direction{-0.4f, -1.f, -0.3f};
  Vec3 color{1.f};
  float ambient = 0.45f;
};

struct FloatingLabel {
  std::array<char, FloatingText::kMaxChars + 8> text{};  // unfolded: "12.34k"
  Vec2 screen{0.f};                                      // pixels, centre of the text
  float pixelSize = 0.f;                                 // em in pixels
  Color color{1.f};
  float depth = 0.f;
  Vec2 half{0.f};  // pixels: half the settled text's extent, for keeping numbers apart
  bool placed = true;
};

// RGBA8 in memory order r, g, b, a.
uint32_t PackColor(Color c);

class WorldBatcher {
 public:
  WorldBatcher();
  // Walks the scene for a viewport of the given pixel size.
  void Build(const Scene& scene, const SceneIndex& index, Vec2 viewport);

  const CameraView& camera() const { return camera_; }
  const LightInfo& light() const { return light_; }
  // Batches with at least one instance come first; batchCount() of them. The opaque ones hold
  // their instances nearest first.
  const std::vector<WorldBatch>& batches() const { return batches_; }
  // The batches' indices in drawing order: the opaque ones (floors after the rest), then the
  // translucent ones.
  const std::vector<int>& drawOrder() const { return order_; }
  int batchCount() const { return active_batches_; }
  int instanceCount() const;
  const std::vector<FxVertex>& fx() const { return fx_; }
  const std::vector<FloatingLabel>& floatingLabels() const { return labels_; }

 private:
  void BuildCamera(const SceneIndex& index, Vec2 viewport);
  void AddRenderers(const SceneIndex& index);
  void OrderOpaque();
  // Whether an instance of a unit mesh under `model` can show on screen.
  bool InView(const Mat4& model) const;
  WorldBatch& BatchFor(Mesh mesh, TextureId texture, bool transparent);
  void AddHalos(const SceneIndex& index);
  void AddParticles(const Scene& scene, const SceneIndex& index);
  void AddAimLines(const SceneIndex& index);
  void AddCones(const SceneIndex& index);
  void AddBeams(const Scene& scene, const SceneIndex& index);
  void AddFloatingTexts(const SceneIndex& index);
  void PlaceNewLabels();
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint32_t color, FxShape shape);

  CameraView camera_;
  std::array<Vec4, 6> frustum_{};  // the view's planes, inside where dot(plane, (p, 1)) >= 0
  LightInfo light_;
  std::vector<WorldBatch> batches_;
  std::vector<int> order_;
  int active_batches_ = 0;
  std::vector<FxVertex> fx_;
  std::vector<FloatingLabel> labels_;
  // Where each floating number sits from its spot, in ems of its size: chosen the first frame it
  // shows, clear of the numbers already there, and kept for its life. One table per system.
  struct FloatingPlace {
    uint32_t serial = 0;
    Vec2 offset{0.f};
  };
  struct PlaceTable {
    const FloatingText* owner = nullptr;
    std::array<FloatingPlace, FloatingText::kCapacity> places{};
  };
  std::vector<PlaceTable> places_;
  struct Unplaced {
    size_t label;
    FloatingPlace* place;
    uint32_t serial;
    float em;  // pixels per em at the settled size
  };
  std::vector<Unplaced> unplaced_;
};
