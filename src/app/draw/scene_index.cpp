#include "app/draw/scene_index.h"

#include <algorithm>

namespace {

// By the component's exact type (none of these is derived from): a scene's tens of thousands
// of components, most of them the game's own, each failed a dozen and a half dynamic casts.
template <class T>
bool Take(Component* c, T*& slot) {
  if (!c->Is<T>()) return false;
  slot = static_cast<T*>(c);
  return true;
}

bool TakeUi(Component* c, UiParts& p) {
  return Take(c, p.rect) || Take(c, p.canvas) || Take(c, p.image) || Take(c, p.raw) ||
         Take(c, p.fill) || Take(c, p.label) || Take(c, p.button) || Take(c, p.stick);
}

template <class T>
bool TakeInto(GameObject* o, Component* c, SceneIndex::List<T>& list) {
  if (!c->Is<T>()) return false;
  list.emplace_back(o, static_cast<T*>(c));
  return true;
}

}  // namespace

void SceneIndex::Refresh(const Scene& scene) {
  if (scene.objects().size() == object_count_) return;
  object_count_ = scene.objects().size();
  renderers_.clear();
  cameras_.clear();
  lights_.clear();
  bursts_.clear();
  aim_lines_.clear();
  cones_.clear();
  beams_.clear();
  floating_.clear();
  ui_.clear();
  for (const auto& object : scene.objects()) {
    UiParts parts;
    bool ui = false;
    for (const auto& c : object->components()) {
      GameObject* o = object.get();
      Component* k = c.get();
      if (TakeInto(o, k, renderers_) || TakeInto(o, k, cameras_) || TakeInto(o, k, lights_) ||
          TakeInto(o, k, bursts_) || TakeInto(o, k, aim_lines_) || TakeInto(o, k, cones_) ||
          TakeInto(o, k, beams_) || TakeInto(o, k, floating_)) {
        continue;
      }
      ui = TakeUi(k, parts) || ui;
    }
    if (ui) ui_.emplace(object.get(), parts);
  }
  // Meshes and cameras inside an interface are not part of the world. Objects keep their
  // parents once the scene is built, so this is settled here instead of every frame; a scene
  // has a few canvas roots.
  std::vector<const GameObject*> canvases;
  for (const GameObject* root : scene.roots()) {
    if (const UiParts* parts = Ui(root); parts && parts->canvas) canvases.push_back(root);
  }
  auto under_canvas = [&](const auto& entry) {
    const GameObject* o = entry.first;
    while (o->parent()) o = o->parent();
    return std::find(canvases.begin(), canvases.end(), o) != canvases.end();
  };
  std::erase_if(renderers_, under_canvas);
  std::erase_if(cameras_, under_canvas);
}

bool SceneIndex::UnderCanvas(const GameObject* o) const {
  while (o->parent()) o = o->parent();
  const UiParts* parts = Ui(o);
  return parts && parts->canvas;
}
