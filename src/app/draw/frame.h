// One frame's draw data, built from the scene on the CPU: the world batches and effects, then
// the interface stream (floating numbers first, canvases after). The GPU side only uploads and
// draws what this holds, so all of it can be tested and measured without a display.
#pragma once

#include <string>
#include <string_view>

#include "app/draw/ui_batch.h"
#include "app/draw/world_batch.h"

// A world texture by its registered name: "ore_atlas" (one column per ore kind), "ground",
// "drone_hull:N" (grade N), or any picture name; other names give a plain white texture so the
// renderer colour shows.
Bitmap MakeNamedTexture(std::string_view name);

class FrameBuilder {
 public:
  FrameBuilder();
  // Loads NanumGothic regular and bold from `dir`; false with a message if they cannot be read.
  bool LoadFonts(const std::string& dir, std::string& error);
  // The generated art (glyphs, pictures, world textures) is kept in this cache: load it before
  // the first frame and save it when something was added. Under it lies the art made when the
  // game was built (prebuilt_art.h), read-only: load that first.
  ArtCache& artCache() { return cache_; }
  ArtCache& prebuiltArt() { return prebuilt_; }
  // A world texture by name, generated on first use (MakeNamedTexture) unless cached.
  const Bitmap& WorldBitmap(std::string_view name);

  void Build(const Scene& scene, Vec2 screen);
  // A line of text in the window's top-left corner over everything else (the frame-rate
  // readout); after Build.
  void AddOverlay(std::string_view text);

  const SceneIndex& index() const { return index_; }
  const WorldBatcher& world() const { return world_; }
  const UiBatcher& ui() const { return ui_; }
  GlyphCache& glyphs() { return glyphs_; }
  PictureAtlas& pictures() { return pictures_; }
  // What the renderer will issue for this frame: one call per world batch, one for the
  // effects and one for the whole interface.
  int PlannedDrawCalls() const;

 private:
  ArtCache prebuilt_, cache_;
  SceneIndex index_;
  GlyphCache glyphs_;
  PictureAtlas pictures_;
  WorldBatcher world_;
  UiBatcher ui_;
};
