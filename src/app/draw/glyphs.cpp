#include "app/draw/glyphs.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {

uint32_t Big32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// stb_truetype reads the tables where the font's directory says they are without checking:
// every table must lie inside the bytes before it is given them.
bool TablesInside(const std::vector<uint8_t>& font) {
  if (font.size() < 12) return false;
  size_t tables = size_t(font[4]) << 8 | font[5];
  if (tables == 0 || 12 + tables * 16 > font.size()) return false;
  for (size_t i = 0; i < tables; i++) {
    const uint8_t* entry = font.data() + 12 + i * 16;
    uint64_t offset = Big32(entry + 8), length = Big32(entry + 12);
    if (offset + length > font.size()) return false;
  }
  return true;
}

}  // namespace

GlyphCache::GlyphCache() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) {
  for (Face& f : faces_) {
    f.info = new stbtt_fontinfo();
    f.glyphs.reserve(2048);
  }
  fallback_.info = new stbtt_fontinfo();
}

GlyphCache::~GlyphCache() {
  for (Face& f : faces_) delete f.info;
  delete fallback_.info;
}

bool GlyphCache::LoadFace(Face& face, const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  // One read of the whole file: a character at a time took longer than drawing a frame.
  face.data.resize(size_t(std::max<std::streamoff>(size, 0)));
  if (size < 0 || !in.seekg(0) ||
      !in.read(reinterpret_cast<char*>(face.data.data()), std::streamsize(size))) {
    error_ = "cannot read font " + path;
    return false;
  }
  return InitFace(face, path);
}

bool GlyphCache::InitFace(Face& face, const std::string& name) {
  // stb_truetype trusts the tables it is given: check the bytes hold what the header claims.
  // Collections are not used here: one face per file, its directory at the start.
  if (!TablesInside(face.data) || stbtt_GetFontOffsetForIndex(face.data.data(), 0) != 0 ||
      !stbtt_InitFont(face.info, face.data.data(), 0)) {
    error_ = "not a TrueType font: " + name;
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

bool GlyphCache::AddFallback(std::vector<uint8_t> data) {
  fallback_.data = std::move(data);
  if (!InitFace(fallback_, "the fallback face")) {
    fallback_.data.clear();
    return false;
  }
  fallback_loaded_ = true;
  // The boxes shown while it was on its way are made again from the new face on next use.
  for (int bold = 0; bold < 2; bold++) {
    for (uint32_t codepoint : awaiting_[bold]) faces_[bold].glyphs.erase(codepoint);
    awaiting_[bold].clear();
  }
  return true;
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
  for (auto& codepoints : awaiting_) codepoints.clear();
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
  dirty_begin_ = 0;
  dirty_end_ = kAtlasSize;
  generation_++;
}

const GlyphCache::Face& GlyphCache::Source(const Face& face, uint32_t codepoint, int& index) const {
  index = stbtt_FindGlyphIndex(face.info, int(codepoint));
  if (index != 0 || codepoint == ' ') return face;
  if (fallback_loaded_) {
    int there = stbtt_FindGlyphIndex(fallback_.info, int(codepoint));
    if (there != 0) {
      index = there;
      return fallback_;
    }
  }
  // With a face still to come the box says "not yet"; a '?' says the game has no such letter.
  if (!fallback_expected_ || fallback_loaded_) index = stbtt_FindGlyphIndex(face.info, '?');
  return face;
}

ArtCache::GlyphField GlyphCache::Rasterise(const Face& face, uint32_t codepoint) const {
  ArtCache::GlyphField f;
  int index = 0;
  const Face& source = Source(face, codepoint, index);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(source.info, index, &advance, &bearing);
  f.advance = float(advance) * source.scale / kFieldEm;
  unsigned char* field =
      stbtt_GetGlyphSDF(source.info, source.scale, index, kPad, 128, 128.f / float(kPad), &f.width,
                        &f.height, &f.xoff, &f.yoff);
  if (!field) {
    f.width = f.height = 0;
    return f;
  }
  f.pixels.assign(field, field + size_t(f.width) * size_t(f.height));
  stbtt_FreeSDF(field, nullptr);
  return f;
}

GlyphCache::Glyph GlyphCache::Make(Face& face, uint32_t codepoint) {
  bool bold = &face == &faces_[1];
  const ArtCache::GlyphField* cached = cache_ ? cache_->Glyph(bold, codepoint) : nullptr;
  ArtCache::GlyphField made;
  if (!cached) {
    made = Rasterise(face, codepoint);
    bool lacking = codepoint != ' ' && stbtt_FindGlyphIndex(face.info, int(codepoint)) == 0;
    if (lacking && fallback_expected_ && !fallback_loaded_) {
      // A stand-in: neither kept in the cache nor kept after the fallback arrives.
      awaiting_[bold ? 1 : 0].push_back(codepoint);
    } else if (cache_) {
      cache_->PutGlyph(bold, codepoint, made);
    }
    cached = &made;
  }
  const ArtCache::GlyphField& field = *cached;
  Glyph g;
  g.advance = field.advance;
  int w = field.width, h = field.height;
  if (w == 0 || h == 0) return g;
  int x = 0, y = 0;
  if (!Place(w, h, x, y)) {
    Reset();
    Place(w, h, x, y);
  }
  for (int row = 0; row < h; row++) {
    std::memcpy(&pixels_[size_t(y + row) * kAtlasSize + size_t(x)],
                field.pixels.data() + size_t(row) * size_t(w), size_t(w));
  }
  if (dirty_begin_ == dirty_end_) {
    dirty_begin_ = y;
    dirty_end_ = y + h;
  } else {
    dirty_begin_ = std::min(dirty_begin_, y);
    dirty_end_ = std::max(dirty_end_, y + h);
  }
  float inv = 1.f / float(kAtlasSize);
  g.uv = Vec4(float(x) * inv, float(y) * inv, float(x + w) * inv, float(y + h) * inv);
  g.offset = Vec2(float(field.xoff), float(field.yoff)) / kFieldEm;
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
