// Glyphs of the interface font as signed distance fields in one single-channel atlas, made on
// first use and kept by codepoint: one small field serves every text size, and outlines and
// bold weights come from the same field in the shader.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

#include "app/draw/art_cache.h"

struct stbtt_fontinfo;

class GlyphCache {
 public:
  static constexpr int kAtlasSize = 2048;
  static constexpr float kFieldEm = 44.f;  // pixels per em of the stored fields
  static constexpr int kPad = 7;           // field reach in pixels around each glyph
  // The field is 128/255 on the outline and changes by this much per em.
  static constexpr float kFieldPerEm = (128.f / 255.f) * kFieldEm / float(kPad);

  struct Glyph {
    Vec4 uv{0.f};      // u0, v0 (top), u1, v1 (bottom); zero for blanks
    Vec2 offset{0.f};  // top-left of the quad from the pen, in ems (x right, y down)
    Vec2 size{0.f};    // quad size in ems
    float advance = 0.f;
  };
  struct Metrics {
    float ascent = 0.8f, descent = -0.2f, lineGap = 0.f;  // ems
  };

  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Loads the regular and bold faces; false with a message in error() if either fails.
  bool Load(const std::string& regular_path, const std::string& bold_path);
  bool loaded() const { return loaded_; }
  // A face that is on its way (a download): until AddFallback, characters neither face has
  // show the font's missing-glyph box instead of '?', and are made again once it arrives.
  void ExpectFallback() { fallback_expected_ = true; }
  // A further face (TrueType bytes) for the characters the regular and bold faces lack; both
  // weights take them from it. False with a message in error() if the bytes are no font.
  bool AddFallback(std::vector<uint8_t> data);
  bool fallbackInUse() const { return fallback_loaded_; }
  // Glyph fields are taken from `cache` when it has them and kept there when made.
  void UseCache(ArtCache* cache) { cache_ = cache; }
  const std::string& error() const { return error_; }

  const Glyph& Get(uint32_t codepoint, bool bold);
  const Metrics& metrics(bool bold) const { return faces_[bold ? 1 : 0].metrics; }

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Rows [dirtyBegin, dirtyEnd) changed since ClearDirty; empty when equal.
  int dirtyBegin() const { return dirty_begin_; }
  int dirtyEnd() const { return dirty_end_; }
  void ClearDirty() { dirty_begin_ = dirty_end_ = 0; }
  int glyphCount() const { return int(faces_[0].glyphs.size() + faces_[1].glyphs.size()); }
  // Bumped whenever a full atlas was emptied to make room (cached placements are then stale).
  int generation() const { return generation_; }

 private:
  struct Face {
    std::vector<uint8_t> data;
    stbtt_fontinfo* info = nullptr;
    float scale = 0.f;
    Metrics metrics;
    std::unordered_map<uint32_t, Glyph> glyphs;
  };
  bool LoadFace(Face& face, const std::string& path);
  bool InitFace(Face& face, const std::string& name);
  Glyph Make(Face& face, uint32_t codepoint);
  // The face that draws `codepoint` and its glyph index there; null index 0 when none has it.
  const Face& Source(const Face& face, uint32_t codepoint, int& index) const;
  ArtCache::GlyphField Rasterise(const Face& face, uint32_t codepoint) const;
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  Face faces_[2];
  Face fallback_;
  bool fallback_expected_ = false, fallback_loaded_ = false;
  // Characters drawn as the missing box while the fallback was still on its way, per weight.
  std::vector<uint32_t> awaiting_[2];
  std::vector<uint8_t> pixels_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  int dirty_begin_ = 0, dirty_end_ = 0;
  int generation_ = 0;
  bool loaded_ = false;
  std::string error_;
  ArtCache* cache_ = nullptr;
};
