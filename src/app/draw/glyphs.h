// Glyphs of the interface font rasterised at the pixel size they are drawn at, kept in one atlas
// by (codepoint, weight, size in 1/64 pixels). Each texel holds the glyph's coverage and its
// distance outside the glyph, so that the fill is the font's own rasterisation at that size (no
// stroke of a small letter fades or drops out) and the outline comes from the same texel.
//
// A glyph raster depends only on the font, the weight and the size: Rasterise makes one on its
// own, so a tool can make a list of (glyph, size) ahead of time and put them in the art cache,
// from which Get then takes them instead of rasterising.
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
  static constexpr int kTexelBytes = ArtCache::kGlyphTexelBytes;  // coverage, distance outside
  // The distance channel counts 1/kDistanceUnit pixels, up to 255 / kDistanceUnit.
  static constexpr float kDistanceUnit = 8.f;
  // The widest outline a raster has room for, in ems.
  static constexpr float kMaxOutlineEm = 0.14f;
  // Em sizes are rasterised in steps of 1 / kSizeUnit pixels from 1 to kMaxPixels pixels;
  // larger text scales a raster up.
  static constexpr int kSizeUnit = 64;
  static constexpr int kMaxPixels = 256;

  struct Glyph {
    Vec4 uv{0.f};        // u0, v0 (top), u1, v1 (bottom); zero for blanks
    Vec2 offset{0.f};    // top-left of the raster from the pen, in pixels (x right, y down)
    Vec2 size{0.f};      // raster size in pixels
    float pixels = 0.f;  // the em size it was rasterised at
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
  // The faces loaded are a first cut of the fonts (the start screen's letters) and the whole
  // faces are on their way (a download): until AddFaces, letters the cut lacks are stand-ins.
  void ExpectFaces() { faces_expected_ = true; }
  // The whole regular and bold faces in place of the first cut. Cuts of one font draw a letter
  // they share alike, so what is in the atlas stays; the stand-ins are made again. False with a
  // message in error() if either is no font: the first cut stays, and nothing more is awaited.
  bool AddFaces(std::vector<uint8_t> regular, std::vector<uint8_t> bold);
  bool facesInUse() const { return faces_added_; }
  // A face that is on its way (a download): until AddFallback, characters neither face has
  // show the font's missing-glyph box instead of '?', and are made again once it arrives.
  void ExpectFallback() { fallback_expected_ = true; }
  // A further face (TrueType bytes) for the characters the regular and bold faces lack; both
  // weights take them from it. False with a message in error() if the bytes are no font.
  bool AddFallback(std::vector<uint8_t> data);
  bool fallbackInUse() const { return fallback_loaded_; }
  // Rasters and advances made as stand-ins that wait for a face.
  int standIns() const { return int(awaiting_.size()); }
  // Glyph rasters are taken from `cache` when it has them and kept there when made.
  void UseCache(ArtCache* cache) { cache_ = cache; }
  const std::string& error() const { return error_; }

  // The em size in size units that text of `pixels` per em is rasterised at.
  static int SizeUnits(float pixels);
  // The same for text whose size is on its way somewhere (a pop-in, a squash, a rising number):
  // the nearest of fixed steps 1.5 % apart, so that an animation reuses the rasters of the
  // sizes it passes through instead of rasterising every frame anew.
  static int StepSizeUnits(float pixels);
  // The art cache's name for a raster.
  static uint64_t Id(uint32_t codepoint, bool bold, int size_units);

  // Pen advance in ems.
  float Advance(uint32_t codepoint, bool bold);
  // The glyph at an em size of size_units / kSizeUnit pixels, rasterised on first use.
  const Glyph& Get(uint32_t codepoint, bool bold, int size_units);
  // A raster made from the fonts alone, as Get would place it in the atlas.
  ArtCache::GlyphRaster Rasterise(uint32_t codepoint, bool bold, int size_units) const;
  const Metrics& metrics(bool bold) const { return faces_[bold ? 1 : 0].metrics; }

  // kTexelBytes per texel, rows of kAtlasSize texels.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Rows [dirtyBegin, dirtyEnd) changed since ClearDirty; empty when equal.
  int dirtyBegin() const { return dirty_begin_; }
  int dirtyEnd() const { return dirty_end_; }
  void ClearDirty() { dirty_begin_ = dirty_end_ = 0; }
  int glyphCount() const { return int(glyphs_.size()); }
  // Bumped whenever a full atlas was emptied to make room (placements made before are stale).
  int generation() const { return generation_; }

 private:
  struct Face {
    std::vector<uint8_t> data;
    stbtt_fontinfo* info = nullptr;
    Metrics metrics;
    std::unordered_map<uint32_t, float> advances;
  };
  bool LoadFace(Face& face, const std::string& path);
  bool InitFace(Face& face, const std::string& name);
  Glyph Make(uint32_t codepoint, bool bold, int size_units);
  // The face that draws `codepoint` and its glyph index there; null index 0 when none has it.
  const Face& Source(const Face& face, uint32_t codepoint, int& index) const;
  bool StandIn(const Face& face, uint32_t codepoint) const;
  // Whether a face is still on its way.
  bool Awaiting() const { return faces_expected_ || (fallback_expected_ && !fallback_loaded_); }
  // The stand-ins are made again on their next use.
  void ForgetStandIns();
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  Face faces_[2];
  Face fallback_;
  bool fallback_expected_ = false, fallback_loaded_ = false;
  bool faces_expected_ = false, faces_added_ = false;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // by Id
  // Rasters and advances made as the missing box while the fallback was on its way.
  std::vector<uint64_t> awaiting_;
  std::vector<uint8_t> pixels_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  int dirty_begin_ = 0, dirty_end_ = 0;
  int generation_ = 0;
  bool loaded_ = false;
  std::string error_;
  ArtCache* cache_ = nullptr;
};
