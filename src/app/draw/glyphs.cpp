#include "app/draw/glyphs.h"

#include <algorithm>
#include <cmath>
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

// One line of the squared distance transform of Felzenszwalb and Huttenlocher: d[q] is the least
// (q - p)^2 + f[p] over p. v and z are scratch of n and n + 1 entries.
void SquaredDistance1D(const float* f, int n, float* d, int* v, float* z) {
  // Far enough that every parabola's crossing lies above -kFar (f is 0 or 1e20).
  constexpr float kFar = 1e30f;
  int k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  auto crossing = [&](int q, int p) {
    return ((f[q] + float(q * q)) - (f[p] + float(p * p))) / float(2 * q - 2 * p);
  };
  for (int q = 1; q < n; q++) {
    float s = crossing(q, v[k]);
    while (s <= z[k]) s = crossing(q, v[--k]);
    k++;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < n; q++) {
    while (z[k + 1] < float(q)) k++;
    float dq = float(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
}

// Fills the distance channel (every second byte from `texels` + 1) with each texel's distance
// in pixels from the glyph, counting the texels at least a quarter covered as the glyph.
void OutsideDistance(uint8_t* texels, int w, int h) {
  constexpr float kFar = 1e20f;
  size_t n = size_t(std::max(w, h));
  std::vector<float> grid(size_t(w) * size_t(h)), f(n), d(n), z(n + 1);
  std::vector<int> v(n);
  for (size_t i = 0; i < grid.size(); i++) grid[i] = texels[i * 2] >= 64 ? 0.f : kFar;
  for (int x = 0; x < w; x++) {
    for (int y = 0; y < h; y++) f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
    SquaredDistance1D(f.data(), h, d.data(), v.data(), z.data());
    for (int y = 0; y < h; y++) grid[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
  }
  for (int y = 0; y < h; y++) {
    float* row = &grid[size_t(y) * size_t(w)];
    SquaredDistance1D(row, w, d.data(), v.data(), z.data());
    for (int x = 0; x < w; x++) {
      float pixels = std::max(0.f, std::sqrt(d[size_t(x)]) - 0.5f);
      float units = std::min(255.f, std::round(pixels * GlyphCache::kDistanceUnit));
      texels[(size_t(y) * size_t(w) + size_t(x)) * 2 + 1] = uint8_t(units);
    }
  }
}

}  // namespace

GlyphCache::GlyphCache() : pixels_(size_t(kAtlasSize) * kAtlasSize * kTexelBytes, 0) {
  for (Face& f : faces_) {
    f.info = new stbtt_fontinfo();
    f.advances.reserve(1024);
  }
  fallback_.info = new stbtt_fontinfo();
  glyphs_.reserve(4096);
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
  float em = stbtt_ScaleForMappingEmToPixels(face.info, 1.f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(face.info, &ascent, &descent, &gap);
  face.metrics = {float(ascent) * em, float(descent) * em, float(gap) * em};
  return true;
}

bool GlyphCache::Load(const std::string& regular_path, const std::string& bold_path) {
  loaded_ = LoadFace(faces_[0], regular_path) && LoadFace(faces_[1], bold_path);
  return loaded_;
}

bool GlyphCache::AddFaces(std::vector<uint8_t> regular, std::vector<uint8_t> bold) {
  faces_expected_ = false;
  Face whole[2];
  whole[0].data = std::move(regular);
  whole[1].data = std::move(bold);
  bool ok = true;
  for (int i = 0; i < 2 && ok; i++) {
    whole[i].info = new stbtt_fontinfo();
    ok = InitFace(whole[i], i == 0 ? "the regular face" : "the bold face");
  }
  for (int i = 0; i < 2; i++) {
    if (ok) {
      std::swap(faces_[i].data, whole[i].data);
      std::swap(faces_[i].info, whole[i].info);
      faces_[i].metrics = whole[i].metrics;
    }
    delete whole[i].info;
  }
  faces_added_ = ok;
  ForgetStandIns();
  return ok;
}

bool GlyphCache::AddFallback(std::vector<uint8_t> data) {
  fallback_.data = std::move(data);
  if (!InitFace(fallback_, "the fallback face")) {
    fallback_.data.clear();
    return false;
  }
  fallback_loaded_ = true;
  ForgetStandIns();
  return true;
}

void GlyphCache::ForgetStandIns() {
  for (uint64_t id : awaiting_) {
    glyphs_.erase(id);
    faces_[id >> 63].advances.erase(uint32_t(id & 0xFFFFFF));
  }
  awaiting_.clear();
}

int GlyphCache::SizeUnits(float pixels) {
  float units = std::round(pixels * float(kSizeUnit));
  return int(std::clamp(units, float(kSizeUnit), float(kMaxPixels * kSizeUnit)));
}

int GlyphCache::StepSizeUnits(float pixels) {
  constexpr float kStepsPerOctave = 48.f;
  float step = std::round(std::log2(std::max(pixels, 1.f)) * kStepsPerOctave);
  return SizeUnits(std::exp2(step / kStepsPerOctave));
}

uint64_t GlyphCache::Id(uint32_t codepoint, bool bold, int size_units) {
  // Codepoints take 21 bits, sizes at most 15 + 6.
  return uint64_t(bold) << 63 | uint64_t(uint32_t(size_units)) << 24 | (codepoint & 0xFFFFFF);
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
  if (!Awaiting()) index = stbtt_FindGlyphIndex(face.info, '?');
  return face;
}

bool GlyphCache::StandIn(const Face& face, uint32_t codepoint) const {
  // A letter the fallback draws while the whole faces are still to come is one too: the faces
  // draw it in its own weight.
  return codepoint != ' ' && Awaiting() && stbtt_FindGlyphIndex(face.info, int(codepoint)) == 0;
}

float GlyphCache::Advance(uint32_t codepoint, bool bold) {
  if (!loaded_) return 0.f;
  Face& face = faces_[bold ? 1 : 0];
  auto it = face.advances.find(codepoint);
  if (it != face.advances.end()) return it->second;
  int index = 0;
  const Face& source = Source(face, codepoint, index);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(source.info, index, &advance, &bearing);
  float ems = float(advance) * stbtt_ScaleForMappingEmToPixels(source.info, 1.f);
  if (StandIn(face, codepoint)) awaiting_.push_back(Id(codepoint, bold, 0));
  return face.advances.emplace(codepoint, ems).first->second;
}

ArtCache::GlyphRaster GlyphCache::Rasterise(uint32_t codepoint, bool bold, int size_units) const {
  ArtCache::GlyphRaster r;
  int index = 0;
  const Face& source = Source(faces_[bold ? 1 : 0], codepoint, index);
  float pixels = float(size_units) / float(kSizeUnit);
  float scale = stbtt_ScaleForMappingEmToPixels(source.info, pixels);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(source.info, index, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return r;
  // Room around the ink for the widest outline and one texel more for the filter.
  int pad = int(std::ceil(kMaxOutlineEm * pixels)) + 1;
  int ink_w = x1 - x0, ink_h = y1 - y0;
  r.width = ink_w + 2 * pad;
  r.height = ink_h + 2 * pad;
  r.left = x0 - pad;
  r.top = y0 - pad;
  std::vector<uint8_t> ink(size_t(ink_w) * size_t(ink_h));
  stbtt_MakeGlyphBitmap(source.info, ink.data(), ink_w, ink_h, ink_w, scale, scale, index);
  r.texels.assign(size_t(r.width) * size_t(r.height) * kTexelBytes, 0);
  for (int y = 0; y < ink_h; y++) {
    for (int x = 0; x < ink_w; x++) {
      size_t at = (size_t(y + pad) * size_t(r.width) + size_t(x + pad)) * kTexelBytes;
      r.texels[at] = ink[size_t(y) * size_t(ink_w) + size_t(x)];
    }
  }
  OutsideDistance(r.texels.data(), r.width, r.height);
  return r;
}

bool GlyphCache::Place(int w, int h, int& x, int& y) {
  if (w + 1 > kAtlasSize || h + 1 > kAtlasSize) return false;
  if (shelf_x_ + w > kAtlasSize) {
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  if (shelf_y_ + h > kAtlasSize) return false;
  x = shelf_x_;
  y = shelf_y_;
  // A texel of space on each side: the filter never reads a neighbour.
  shelf_x_ += w + 1;
  shelf_h_ = std::max(shelf_h_, h + 1);
  return true;
}

void GlyphCache::Reset() {
  glyphs_.clear();
  // Advances live outside the atlas: their stand-ins still wait for the fallback.
  std::erase_if(awaiting_, [](uint64_t id) { return (id >> 24 & 0x7FFFFFFFFF) != 0; });
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
  dirty_begin_ = 0;
  dirty_end_ = kAtlasSize;
  generation_++;
}

GlyphCache::Glyph GlyphCache::Make(uint32_t codepoint, bool bold, int size_units) {
  uint64_t id = Id(codepoint, bold, size_units);
  const ArtCache::GlyphRaster* cached = cache_ ? cache_->Glyph(id) : nullptr;
  ArtCache::GlyphRaster made;
  if (!cached) {
    made = Rasterise(codepoint, bold, size_units);
    if (StandIn(faces_[bold ? 1 : 0], codepoint)) {
      // A stand-in: neither kept in the cache nor kept after the fallback arrives.
      awaiting_.push_back(id);
    } else if (cache_) {
      cache_->PutGlyph(id, made);
    }
    cached = &made;
  }
  const ArtCache::GlyphRaster& raster = *cached;
  Glyph g;
  g.pixels = float(size_units) / float(kSizeUnit);
  int w = raster.width, h = raster.height;
  if (w == 0 || h == 0) return g;
  int x = 0, y = 0;
  if (!Place(w, h, x, y)) {
    Reset();
    if (!Place(w, h, x, y)) return g;
  }
  size_t row_bytes = size_t(w) * kTexelBytes;
  for (int row = 0; row < h; row++) {
    std::memcpy(&pixels_[(size_t(y + row) * kAtlasSize + size_t(x)) * kTexelBytes],
                raster.texels.data() + size_t(row) * row_bytes, row_bytes);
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
  g.offset = Vec2(float(raster.left), float(raster.top));
  g.size = Vec2(float(w), float(h));
  return g;
}

const GlyphCache::Glyph& GlyphCache::Get(uint32_t codepoint, bool bold, int size_units) {
  static const Glyph kNone;
  if (!loaded_) return kNone;
  uint64_t id = Id(codepoint, bold, size_units);
  auto it = glyphs_.find(id);
  if (it != glyphs_.end()) return it->second;
  // Make may empty a full atlas (and the map) first; the new glyph then opens the new atlas.
  Glyph g = Make(codepoint, bold, size_units);
  return glyphs_.emplace(id, g).first->second;
}
