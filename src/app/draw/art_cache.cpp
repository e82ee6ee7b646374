/*
 * Keeps generated art in three maps (worlds, pictures, glyph rasters) and turns them into one
 * block of bytes and back. Lookups try the cache's own maps and then the base, while adding and
 * serialising touch its own maps alone. The payload carries no tags, so Writer and Reader must
 * agree field by field and in order. Deserialise checks the header and checksum first, then parses
 * into a scratch cache that replaces this one once the whole payload has been read.
 */
#include "app/draw/art_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/storage.h"

namespace {

// Bumped whenever the layout below or what the art generators make changes.
constexpr char kMagic[8] = {'V', 'S', 'A', 'R', 'T', '0', '2', '\n'};
constexpr size_t kHeader = sizeof(kMagic) + 3 * sizeof(uint64_t);  // magic, key, size, checksum
// Bounds both sides of an image before they are multiplied: 16384 x 16384 x 4 bytes is 2^30, which
// fits even a 32-bit size_t.
constexpr int kMaxSide = 1 << 14;

// FNV-1a over 8-byte words: a torn or altered file fails it, and it reads megabytes in about a
// millisecond.
uint64_t Checksum(std::string_view data) {
  uint64_t h = 14695981039346656037ULL;
  size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, data.data() + i, 8);
    h = (h ^ w) * 1099511628211ULL;
  }
  for (; i < data.size(); i++) h = (h ^ uint8_t(data[i])) * 1099511628211ULL;
  return h;
}

class Writer {
 public:
  // Copies the value's bytes in the machine's own order, so T must be trivially copyable and of a
  // fixed width.
  template <class T>
  void Put(T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
  }
  void Bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
  void String(std::string_view s) {
    Put(uint32_t(s.size()));
    Bytes(s.data(), s.size());
  }
  // No byte count is written: the reader takes width * height * 4 bytes, so rgba must hold exactly
  // that many.
  void Image(const Bitmap& b) {
    Put(int32_t(b.width));
    Put(int32_t(b.height));
    Bytes(b.rgba.data(), b.rgba.size());
  }
  std::string out;
};

// Reads what Writer wrote; any read past the end or any impossible size fails it for good.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == data_.size(); }

  template <class T>
  T Get() {
    T v{};
    // Take has already moved at_ past the value, so it starts sizeof(T) back. After a failure v
    // stays zero, which also gives the loops in Deserialise a count of zero.
    if (Take(sizeof(T))) std::memcpy(&v, data_.data() + at_ - sizeof(T), sizeof(T));
    return v;
  }
  std::string_view Bytes(size_t n) {
    return Take(n) ? data_.substr(at_ - n, n) : std::string_view();
  }
  std::string_view String() { return Bytes(Get<uint32_t>()); }
  Bitmap Image() {
    int w = Get<int32_t>(), h = Get<int32_t>();
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) ok_ = false;
    if (!ok_) return {};
    Bitmap b;
    b.width = w;
    b.height = h;
    std::string_view px = Bytes(size_t(w) * size_t(h) * 4);
    b.rgba.assign(px.begin(), px.end());
    return b;
  }

 private:
  bool Take(size_t n) {
    // Compared by subtraction because at_ + n could overflow for a huge n; at_ never passes the
    // size, so the difference cannot wrap.
    if (!ok_ || n > data_.size() - at_) ok_ = false;
    if (ok_) at_ += n;
    return ok_;
  }
  std::string_view data_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

const Bitmap* ArtCache::Find(const Bitmaps& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// An own entry hides one of the same name in the base. The pointer stays good while other names
// are added, but not past a Load or Deserialise of the cache that holds it.
const Bitmap* ArtCache::World(std::string_view name) const {
  const Bitmap* own = Find(worlds_, name);
  return own || !base_ ? own : base_->World(name);
}

const Bitmap* ArtCache::Picture(std::string_view name) const {
  const Bitmap* own = Find(pictures_, name);
  return own || !base_ ? own : base_->Picture(name);
}

const ArtCache::GlyphRaster* ArtCache::Glyph(uint64_t id) const {
  auto it = glyphs_.find(id);
  if (it != glyphs_.end()) return &it->second;
  return base_ ? base_->Glyph(id) : nullptr;
}

void ArtCache::PutWorld(std::string_view name, Bitmap bitmap) {
  worlds_.insert_or_assign(std::string(name), std::move(bitmap));
  changed_ = true;
}

void ArtCache::PutPicture(std::string_view name, Bitmap cell) {
  pictures_.insert_or_assign(std::string(name), std::move(cell));
  changed_ = true;
}

void ArtCache::PutGlyph(uint64_t id, GlyphRaster raster) {
  glyphs_.insert_or_assign(id, std::move(raster));
  changed_ = true;
}

// The entries of a map in key order: the same art always makes the same file.
template <class Map>
std::vector<const typename Map::value_type*> Sorted(const Map& map) {
  std::vector<const typename Map::value_type*> out;
  for (const auto& entry : map) out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->first < b->first; });
  return out;
}

std::string ArtCache::Serialise(uint64_t key) const {
  Writer payload;
  for (const Bitmaps* map : {&worlds_, &pictures_}) {
    payload.Put(uint32_t(map->size()));
    for (const auto* entry : Sorted(*map)) {
      payload.String(entry->first);
      payload.Image(entry->second);
    }
  }
  payload.Put(uint32_t(glyphs_.size()));
  for (const auto* entry : Sorted(glyphs_)) {
    const auto& [id, g] = *entry;
    payload.Put(id);
    for (int v : {g.width, g.height, g.left, g.top}) payload.Put(int32_t(v));
    payload.Bytes(g.texels.data(), g.texels.size());
  }
  Writer file;
  file.Bytes(kMagic, sizeof(kMagic));
  file.Put(key);
  file.Put(uint64_t(payload.out.size()));
  file.Put(Checksum(payload.out));
  file.out += payload.out;
  return std::move(file.out);
}

bool ArtCache::Deserialise(std::string_view data, uint64_t key) {
  // Assigning a fresh cache would also drop the base, so it is carried over. Emptying first means
  // each early return below leaves no old art behind.
  const ArtCache* base = base_;
  *this = ArtCache();
  base_ = base;
  Reader head(data.substr(0, kHeader));
  bool same = head.Bytes(sizeof(kMagic)) == std::string_view(kMagic, sizeof(kMagic));
  // A header cut short reads as key 0, which a caller's key of 0 would match, hence the ok() test.
  if (!same || head.Get<uint64_t>() != key || !head.ok()) return false;
  uint64_t size = head.Get<uint64_t>(), checksum = head.Get<uint64_t>();
  std::string_view body = data.substr(std::min(kHeader, data.size()));
  if (!head.ok() || size != body.size() || Checksum(body) != checksum) return false;

  ArtCache read;
  Reader in(body);
  for (Bitmaps* map : {&read.worlds_, &read.pictures_}) {
    // The count comes from the data, so nothing is reserved from it; the first read past the end
    // stops the loop.
    for (uint32_t n = in.Get<uint32_t>(); in.ok() && n > 0; n--) {
      std::string name(in.String());
      Bitmap b = in.Image();
      if (in.ok()) map->insert_or_assign(std::move(name), std::move(b));
    }
  }
  for (uint32_t n = in.Get<uint32_t>(); in.ok() && n > 0; n--) {
    uint64_t id = in.Get<uint64_t>();
    GlyphRaster g;
    g.width = in.Get<int32_t>();
    g.height = in.Get<int32_t>();
    g.left = in.Get<int32_t>();
    g.top = in.Get<int32_t>();
    if (g.width < 0 || g.height < 0 || g.width > kMaxSide || g.height > kMaxSide) return false;
    std::string_view px = in.Bytes(size_t(g.width) * size_t(g.height) * size_t(kGlyphTexelBytes));
    g.texels.assign(px.begin(), px.end());
    if (in.ok()) read.glyphs_.insert_or_assign(id, std::move(g));
  }
  if (!in.done()) return false;
  read.base_ = base_;
  *this = std::move(read);
  return true;
}

bool ArtCache::Load(const std::filesystem::path& path, uint64_t key) {
  std::optional<std::string> data = storage::ReadFile(path);
  if (data && Deserialise(*data, key)) return true;
  // Needed when the file could not be read: Deserialise, which otherwise does the emptying, has
  // not run.
  const ArtCache* base = base_;
  *this = ArtCache();
  base_ = base;
  return false;
}

bool ArtCache::Save(const std::filesystem::path& path, uint64_t key, std::string* error) const {
  // After a failed write changed_ stays as it was, so unsaved art still counts as unsaved.
  if (!storage::WriteFileAtomic(path, Serialise(key), error)) return false;
  changed_ = false;
  return true;
}

// The files are not opened. With the error_code overloads a missing file does not throw but adds
// fixed failure values, so its appearing later changes the key. The paths and their order count
// too.
uint64_t ArtCacheKey(std::initializer_list<std::filesystem::path> sources) {
  Writer w;
  w.Bytes(kMagic, sizeof(kMagic));
  for (const std::filesystem::path& p : sources) {
    std::error_code ec;
    w.String(p.string());
    w.Put(uint64_t(std::filesystem::file_size(p, ec)));
    w.Put(int64_t(std::filesystem::last_write_time(p, ec).time_since_epoch().count()));
  }
  return Checksum(w.out);
}
