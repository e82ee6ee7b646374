// The art the client generates, kept between runs: world textures and interface pictures by
// name, glyph rasters by codepoint, weight and size (GlyphCache::Id), so that a start after the
// first draws its first frame without painting or rasterising anything. One file in the data
// directory, with a key and a checksum: a file made for another build or other fonts, or one that
// is cut short or damaged, is ignored, the art is generated anew and the file rewritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/draw/bitmap.h"

class ArtCache {
 public:
  // A glyph rasterised at one size: kGlyphTexelBytes per texel (coverage, distance outside),
  // its top-left corner `left`, `top` pixels from the pen (y down).
  static constexpr int kGlyphTexelBytes = 2;
  struct GlyphRaster {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> texels;
  };

  // Replaces the contents with the file's when it is whole and made for `key`; otherwise the
  // cache is left empty and false returned.
  bool Load(const std::filesystem::path& path, uint64_t key);
  // Writes everything held, atomically; false with the reason in `error`.
  bool Save(const std::filesystem::path& path, uint64_t key, std::string* error = nullptr) const;
  // Something was added since the last Load or Save.
  bool changed() const { return changed_; }

  // Entries are looked for here, then in the base; what is put or saved is this cache's own.
  void SetBase(const ArtCache* base) { base_ = base; }

  const Bitmap* World(std::string_view name) const;
  const Bitmap* Picture(std::string_view name) const;
  const GlyphRaster* Glyph(uint64_t id) const;
  void PutWorld(std::string_view name, Bitmap bitmap);
  void PutPicture(std::string_view name, Bitmap cell);
  void PutGlyph(uint64_t id, GlyphRaster raster);

  // The serialised form, as Save writes it (for tests and the benchmark).
  std::string Serialise(uint64_t key) const;
  bool Deserialise(std::string_view data, uint64_t key);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Bitmaps = std::unordered_map<std::string, Bitmap, Hash, std::equal_to<>>;
  static const Bitmap* Find(const Bitmaps& map, std::string_view name);

  Bitmaps worlds_, pictures_;
  std::unordered_map<uint64_t, GlyphRaster> glyphs_;
  mutable bool changed_ = false;
  const ArtCache* base_ = nullptr;
};

// A key for the files the art is made from (the game's own binary, the fonts): their sizes and
// modification times with the cache format, so that a new build or other fonts make new art.
uint64_t ArtCacheKey(std::initializer_list<std::filesystem::path> sources);
