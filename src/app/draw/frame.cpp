/*
 * Puts a frame together on the CPU and supplies its generated textures. Build refreshes the index,
 * then builds the world from it, then the interface from both; AddOverlay adds to that finished
 * interface. Glyphs, pictures and world textures share cache_, which falls back to prebuilt_.
 */
#include "app/draw/frame.h"

#include <algorithm>

#include "app/draw/boss_art.h"
#include "app/draw/drone_art.h"
#include "app/draw/goldbox_art.h"
#include "app/draw/ore_art.h"

Bitmap MakeNamedTexture(std::string_view name) {
  if (name == "ore_atlas") return MakeOreAtlas();
  if (name == "ground") return MakeGroundTexture();
  if (name == "goldbox_atlas") return MakeGoldBoxAtlas();
  if (name == "vault_floor") return MakeVaultFloor();
  if (name == "arena_floor") return MakeArenaFloor();
  if (int grade = 0; IsDroneHullName(name, grade)) return MakeDroneHullTexture(grade);
  Painter painter(PictureAtlas::kCell);
  Bitmap out(PictureAtlas::kCell, PictureAtlas::kCell);
  if (PaintPicture(name, painter)) {
    painter.Write(out, 0, 0);
  } else {
    std::fill(out.rgba.begin(), out.rgba.end(), uint8_t(255));
  }
  return out;
}

FrameBuilder::FrameBuilder() : ui_(glyphs_, pictures_) {
  cache_.SetBase(&prebuilt_);
  glyphs_.UseCache(&cache_);
  pictures_.UseCache(&cache_);
}

const Bitmap& FrameBuilder::WorldBitmap(std::string_view name) {
  if (const Bitmap* cached = cache_.World(name)) return *cached;
  cache_.PutWorld(name, MakeNamedTexture(name));
  // Looked up again because the bitmap was moved into the map; the reference survives later
  // insertions of other names.
  return *cache_.World(name);
}

bool FrameBuilder::LoadFonts(const std::string& dir, std::string& error) {
  if (glyphs_.Load(dir + "/NanumGothic.ttf", dir + "/NanumGothicBold.ttf")) return true;
  error = glyphs_.error();
  return false;
}

void FrameBuilder::Build(const Scene& scene, Vec2 screen) {
  index_.Refresh(scene);
  world_.Build(scene, index_, screen);
  // A glyph atlas that filled up and was emptied part way leaves the quads before it stale:
  // the interface is built once more into the fresh atlas.
  for (int attempt = 0; attempt < 2; attempt++) {
    // The generation rises when the atlas is emptied: if it reads 3 before and 4 after, quads made
    // earlier may point at replaced texels, so a second pass follows.
    int generation = glyphs_.generation();
    ui_.Begin(screen);
    ui_.AddCanvases(scene, index_);
    ui_.AddFloatingLabels(world_.floatingLabels());
    if (glyphs_.generation() == generation) break;
  }
}

void FrameBuilder::AddOverlay(std::string_view text) {
  // Sized by the window, not the canvas, so it reads the same over any interface scale.
  Vec2 screen = ui_.screen();
  // A window 960 high gives 20; below 672 the floor of 14 holds.
  float em = std::max(14.f, screen.y / 48.f);
  TextStyle style{em, true, TextAlign::Left, TextVAlign::Top, false};
  Rect rect{em * 0.5f, screen.y - em * 1.9f, screen.x, em * 1.4f};
  // The backing's width is an estimate of 0.6 em per byte, not a measurement: 20 ASCII characters
  // at em 20 get 240.
  ui_.AddRect(Vec2(0.f, rect.y - em * 0.2f), Vec2(em * 0.6f * float(text.size()), screen.y),
              Color(0.f, 0.f, 0.f, 0.55f), 0.f);
  ui_.AddText(text, style, rect, UiTransform(), Color(0.6f, 1.f, 0.6f, 1.f),
              Color(0.f, 0.f, 0.f, 0.8f), 0.1f, true);
}

int FrameBuilder::PlannedDrawCalls() const {
  // Empty effects or an empty interface add no call: 12 batches with both present plan 14.
  return world_.batchCount() + (world_.fx().empty() ? 0 : 1) + (ui_.quadCount() > 0 ? 1 : 0);
}
