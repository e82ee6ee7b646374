#include "app/draw/glyphs.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

GlyphCache::GlyphCache() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) {
  for (Face& f : faces_) {
    f.info = new stbtt_fontinfo();
    f.glyphs.reserve(2048);
  }
}

GlyphCache::~GlyphCache() {
  for (Face& f : faces_) delete f.info;
}

bool GlyphCache::LoadFace(Face& face, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_ = "cannot read font " + path;
    return false;
  }
  face.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!stbtt_InitFont(face.info, face.data.data(),
                      stbtt_GetFontOffsetForIndex(face.data.data(), 0))) {
    error_ = "not a TrueType font: " + path;
    return false;
  }
  face.scale = stbtt_ScaleForMappingEmToPixels(face.info, kFieldEm);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(face.info, &ascent, &descent, &gap);
  float em = face.scale / kFieldEm;
  face.metrics = {float(ascent) * em, float(descent) * em, float(gap) * em};
  return true;
}

bool GlyphCache::Load(const std::string& regular_path, const std::string& bold_path) {
  loaded_ = LoadFace(faces_[0], regular_path) && LoadFace(faces_[1], bold_path);
  return loaded_;
}

bool GlyphCache::Place(int w, int h, int& x, int& y) {
  if (shelf_x_ + w > kAtlasSize) {
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  if (shelf_y_ + h > kAtlasSize) return false;
  x = shelf_x_;
  y = shelf_y_;
  shelf_x_ += w + 1;
  shelf_h_ = std::max(shelf_h_, h + 1);
  return true;
}

void GlyphCache::Reset() {
  for (Face& f : faces_) f.glyphs.clear();
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
  dirty_begin_ = 0;
  dirty_end_ = kAtlasSize;
  generation_++;
}

GlyphCache::Glyph GlyphCache::Make(Face& face, uint32_t codepoint) {
  Glyph g;
  int index = stbtt_FindGlyphIndex(face.info, int(codepoint));
  if (index == 0 && codepoint != ' ') index = stbtt_FindGlyphIndex(face.info, '?');
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(face.info, index, &advance, &bearing);
  g.advance = float(advance) * face.scale / kFieldEm;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* field = stbtt_GetGlyphSDF(face.info, face.scale, index, kPad, 128,
                                           128.f / float(kPad), &w, &h, &xoff, &yoff);
  if (!field) return g;
  int x = 0, y = 0;
  if (!Place(w, h, x, y)) {
    Reset();
    Place(w, h, x, y);
  }
  for (int row = 0; row < h; row++) {
    std::memcpy(&pixels_[size_t(y + row) * kAtlasSize + size_t(x)], field + size_t(row) * size_t(w),
                size_t(w));
  }
  stbtt_FreeSDF(field, nullptr);
  if (dirty_begin_ == dirty_end_) {
    dirty_begin_ = y;
    dirty_end_ = y + h;
  } else {
    dirty_begin_ = std::min(dirty_begin_, y);
    dirty_end_ = std::max(dirty_end_, y + h);
  }
  float inv = 1.f / float(kAtlasSize);
  g.uv = Vec4(float(x) * inv, float(y) * inv, float(x + w) * inv, float(y + h) * inv);
  g.offset = Vec2(float(xoff), float(yoff)) / kFieldEm;
  g.size = Vec2(float(w), float(h)) / kFieldEm;
  return g;
}

const GlyphCache::Glyph& GlyphCache::Get(uint32_t codepoint, bool bold) {
  static const Glyph kNone;
  if (!loaded_) return kNone;
  Face& face = faces_[bold ? 1 : 0];
  auto it = face.glyphs.find(codepoint);
  if (it != face.glyphs.end()) return it->second;
  // Make may empty a full atlas (and both maps) first; the new glyph then opens the new atlas.
  Glyph g = Make(face, codepoint);
  return face.glyphs.emplace(codepoint, g).first->second;
}
