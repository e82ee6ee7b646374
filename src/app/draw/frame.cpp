#include "app/draw/frame.h"

#include "app/draw/ore_art.h"

float CanvasMatchFor(Vec2 screen) {
  constexpr float kTargetAspect = 1.778f;
  return (screen.y > 0.f && kTargetAspect <= screen.x / screen.y) ? 1.f : 0.f;
}

void ApplyCanvasMatch(const Scene& scene, const SceneIndex& index, Vec2 screen) {
  float match = CanvasMatchFor(screen);
  for (const GameObject* root : scene.roots()) {
    const UiParts* parts = index.Ui(root);
    if (parts && parts->canvas) parts->canvas->matchWidthOrHeight = match;
  }
}

Bitmap MakeNamedTexture(std::string_view name) {
  if (name == "ore_atlas") return MakeOreAtlas();
  if (name == "ground") return MakeGroundTexture();
  Painter painter(PictureAtlas::kCell);
  Bitmap out(PictureAtlas::kCell, PictureAtlas::kCell);
  if (PaintPicture(name, painter)) {
    painter.Write(out, 0, 0);
  } else {
    std::fill(out.rgba.begin(), out.rgba.end(), uint8_t(255));
  }
  return out;
}

FrameBuilder::FrameBuilder() : ui_(glyphs_, pictures_) {}

bool FrameBuilder::LoadFonts(const std::string& dir, std::string& error) {
  if (glyphs_.Load(dir + "/NanumGothic.ttf", dir + "/NanumGothicBold.ttf")) return true;
  error = glyphs_.error();
  return false;
}

void FrameBuilder::Build(const Scene& scene, Vec2 screen) {
  index_.Refresh(scene);
  // The interface scales for this frame's screen before anything is laid out.
  ApplyCanvasMatch(scene, index_, screen);
  world_.Build(scene, index_, screen);
  ui_.Begin(screen);
  ui_.AddFloatingLabels(world_.floatingLabels());
  ui_.AddCanvases(scene, index_);
}

int FrameBuilder::PlannedDrawCalls() const {
  return world_.batchCount() + (world_.fx().empty() ? 0 : 1) + (ui_.quadCount() > 0 ? 1 : 0);
}
