// The components the client draws, found once per scene: components are only added while the
// scene is built, so a frame walks these lists instead of asking every object for every kind.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/widgets.h"

struct UiParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  Image* image = nullptr;
  RawImage* raw = nullptr;
  FillBar* fill = nullptr;
  TextLabel* label = nullptr;
  Button* button = nullptr;
  VirtualJoystick* stick = nullptr;
};

class SceneIndex {
 public:
  // Rebuilds the lists when the scene has gained objects since the last call.
  void Refresh(const Scene& scene);

  template <class T>
  using List = std::vector<std::pair<GameObject*, T*>>;
  // World renderers and cameras only: those under a canvas are left out.
  const List<MeshRenderer>& renderers() const { return renderers_; }
  const List<Camera>& cameras() const { return cameras_; }
  const List<DirectionalLight>& lights() const { return lights_; }
  const List<ParticleBurst>& bursts() const { return bursts_; }
  const List<AimLine>& aimLines() const { return aim_lines_; }
  const List<SightCone>& cones() const { return cones_; }
  const List<Beam>& beams() const { return beams_; }
  const List<FloatingText>& floatingTexts() const { return floating_; }
  // Interface components of an object, or null when it has none.
  const UiParts* Ui(const GameObject* object) const {
    auto it = ui_.find(object);
    return it == ui_.end() ? nullptr : &it->second;
  }
  // True when the object's root carries a Canvas: drawn as interface, never as world.
  bool UnderCanvas(const GameObject* object) const;

 private:
  size_t object_count_ = size_t(-1);
  List<MeshRenderer> renderers_;
  List<Camera> cameras_;
  List<DirectionalLight> lights_;
  List<ParticleBurst> bursts_;
  List<AimLine> aim_lines_;
  List<SightCone> cones_;
  List<Beam> beams_;
  List<FloatingText> floating_;
  std::unordered_map<const GameObject*, UiParts> ui_;
};
