#include "app/draw/frame.h"

#include "app/draw/ore_art.h"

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
  world_.Build(scene, index_, screen);
  ui_.Begin(screen);
  ui_.AddFloatingLabels(world_.floatingLabels());
  ui_.AddCanvases(scene, index_);
}

int FrameBuilder::PlannedDrawCalls() const {
  return world_.batchCount() + (world_.fx().empty() ? 0 : 1) + (ui_.quadCount() > 0 ? 1 : 0);
}
