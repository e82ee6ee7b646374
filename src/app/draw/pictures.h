// The interface pictures, painted by name on first use into one atlas: currency icons, ore,
// weapon and drone icons, badges and the small symbols of the interface. Coloured icons carry
// their own colours; plain symbols ("circle", "ring", "arrow", "check", "close") are white so an
// Image colour tints them. Unknown names get a neutral rounded square tinted by the name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/draw/art_cache.h"
#include "app/draw/bitmap.h"
#include "app/draw/painter.h"

// Paints `name` into the painter; false if the name is not one of ours.
bool PaintPicture(std::string_view name, Painter& painter);
// The tint for names without a picture: stable per name, muted.
Vec4 UnknownPictureTint(std::string_view name);
// The picture of an inline "<sprite=N>" tag: entry N of `sheet`, or of the shared sheet (0 gold,
// 1 dia, 2 ruby) when `sheet` is empty; empty when the sheet has no such entry.
std::string_view SpriteTagPicture(int index, std::span<const std::string> sheet = {});

class PictureAtlas {
 public:
  static constexpr int kSize = 2048;
  static constexpr int kCell = 128;
  static constexpr int kCellsPerRow = kSize / kCell;

  struct Entry {
    Vec4 uv{0.f};    // u0, v0 (top), u1, v1 (bottom)
    Vec4 tint{1.f};  // multiplies the Image colour (unknown names)
  };

  PictureAtlas();
  // Pictures are taken from `cache` when it has them and kept there when painted.
  void UseCache(ArtCache* cache) { cache_ = cache; }
  // Paints the picture on first use; later calls are a lookup without allocation.
  const Entry& Get(std::string_view name);

  const Bitmap& bitmap() const { return bitmap_; }
  // Cells painted since the last ClearDirty, as indices (x = i % kCellsPerRow).
  const std::vector<int>& dirtyCells() const { return dirty_; }
  void ClearDirty() { dirty_.clear(); }
  int usedCells() const { return next_cell_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Entry Paint(std::string_view name);
  // Paints a known picture into `out` (kCell square), from the cache when it has it.
  bool PaintKnown(std::string_view name, Bitmap& out);
  Entry CellEntry(int cell) const;

  Bitmap bitmap_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::vector<int> dirty_;
  int next_cell_ = 0;
  int unknown_cell_ = -1;
  ArtCache* cache_ = nullptr;
};
