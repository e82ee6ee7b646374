// The interface as one stream of quads in drawing order: panels and bars as rounded rects,
// pictures from the picture atlas, text as glyphs rasterised at their size with optional outline.
// One vertex format and one shader draw them all, so a frame's interface is a single draw call.
// Floating numbers go first into the same stream, in window pixels, so that everything of the
// interface covers them; one that would show under a panel or a button is left out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/draw/pictures.h"
#include "app/draw/scene_index.h"
#include "app/draw/text_layout.h"
#include "app/draw/world_batch.h"

enum class UiMode : uint8_t { Solid, Picture, Glyph, Tiled };

struct UiVertex {
  Vec2 position{0.f};  // clip space
  Vec2 uv{0.f};
  uint32_t color = 0;    // RGBA8, straight alpha
  uint32_t outline = 0;  // glyphs: outline colour
  Vec2 local{0.f};       // pixels from the quad's centre
  Vec4 shape{0.f};       // half width, half height (pixels), corner radius (pixels), UiMode
  // solid: ring thickness (0 = filled); glyph: outline width in raster pixels; tiled: the
  // picture cell's corner in the atlas (uv then counts repeats of the cell)
  Vec2 params{0.f};
};

// Maps canvas units to window pixels: scale about pivots composes into one axis-aligned map.
struct UiTransform {
  Vec2 scale{1.f};
  Vec2 offset{0.f};
  Vec2 Apply(Vec2 p) const { return p * scale + offset; }
  // This map after scaling by s about the point `pivot` (in this map's input space).
  UiTransform ScaledAbout(Vec2 pivot, Vec2 s) const {
    return {scale * s, offset + scale * (pivot - pivot * s)};
  }
};

class UiBatcher {
 public:
  UiBatcher(GlyphCache& glyphs, PictureAtlas& pictures);

  void Begin(Vec2 screen);  // window size in pixels
  // Every active canvas root and its widgets, in hierarchy order.
  void AddCanvases(const Scene& scene, const SceneIndex& index);
  // After the canvases: the numbers clear of every panel and button drawn, put before them.
  void AddFloatingLabels(const std::vector<FloatingLabel>& labels);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  int quadCount() const { return int(vertices_.size() / 4); }
  // Where a quad of the interface covers what lies under it with (all but) opaque colour: a
  // rectangle in clip space (min x, min y, max x, max y) and the quad's place in the stream.
  // Neither the world nor the quads before it need be shaded there.
  struct Occluder {
    Vec4 rect;
    int quad;
  };
  const std::vector<Occluder>& occluders() const { return occluders_; }
  // The canvas size in canvas units for this screen (the first canvas root's scaler).
  Vec2 canvasSize() const { return canvas_size_; }
  Vec2 screen() const { return screen_; }

  // Low-level emitters, in window pixels (y up).
  void AddRect(Vec2 min, Vec2 max, Color color, float radius, float ring = 0.f);
  void AddPicture(Vec2 min, Vec2 max, const PictureAtlas::Entry& entry, Color color, float radius);
  // The picture repeated over the rect through `tiles`, a texture rectangle in repeats.
  void AddTiled(Vec2 min, Vec2 max, const PictureAtlas::Entry& entry, const Rect& tiles,
                Color color, float radius);
  // `settled`: the text is at its resting size (no scale on its way anywhere above it), so its
  // raster is made at exactly its size rather than at the nearest size step.
  void AddText(std::string_view text, const TextStyle& style, const Rect& rect,
               const UiTransform& xf, Color color, Color outline, float outline_em, bool settled,
               std::span<const std::string> sprites = {});

 private:
  void Walk(const SceneIndex& index, const GameObject* o, const Rect& parent, UiTransform xf,
            float shade, bool settled);
  void DrawParts(const UiParts& parts, const Rect& r, const UiTransform& xf, float shade,
                 bool settled);
  void DrawStick(const VirtualJoystick& stick, const Rect& r, const UiTransform& xf);
  void Push(Vec2 min, Vec2 max, Vec4 uv, uint32_t color, uint32_t outline, float radius,
            UiMode mode, Vec2 params);
  void AddOccluder(Vec2 a, Vec2 b, float radius);

  GlyphCache& glyphs_;
  PictureAtlas& pictures_;
  TextLayout layout_;
  std::vector<LaidItem> laid_;
  std::vector<UiVertex> vertices_;
  std::vector<Occluder> occluders_;
  std::vector<UiVertex> numbers_;              // the floating numbers, until they go in front
  std::vector<std::pair<Vec2, Vec2>> covers_;  // panels and buttons drawn, window pixels
  Vec2 screen_{1.f};
  Vec2 canvas_size_{1080.f, 1920.f};
  float canvas_scale_ = 1.f;
};
