#include "app/draw/ui_batch.h"

#include <algorithm>

namespace {

constexpr float kPressedShade = 0.8f;
constexpr float kLabelOutlineEm = 0.1f;
constexpr float kFloatingOutlineEm = 0.13f;
// Smaller opaque rects than this (pixels a side) are not worth a pass of their own.
constexpr float kMinOccluder = 24.f;
// Panels at least this opaque hide what is under them: what would show through is too faint to
// see (the popups' frames let 3 % through).
constexpr float kOpaque = 0.95f;
// Panels at least this opaque hide the floating numbers under them altogether.
constexpr float kCoverAlpha = 0.5f;

// Darkens the colour only; alpha stays, so a pressed widget does not turn see-through.
Color Shaded(Color c, float shade) { return Color(Vec3(c) * shade, c.a); }

Vec2 Pivot(const UiParts* parts) { return parts && parts->rect ? parts->rect->pivot : Vec2(0.5f); }

}  // namespace

UiBatcher::UiBatcher(GlyphCache& glyphs, PictureAtlas& pictures)
    : glyphs_(glyphs), pictures_(pictures) {
  vertices_.reserve(4 * 8192);
  occluders_.reserve(256);
  numbers_.reserve(4 * 1024);
  covers_.reserve(1024);
  laid_.reserve(256);
}

void UiBatcher::Begin(Vec2 screen) {
  screen_ = glm::max(screen, Vec2(1.f));
  vertices_.clear();
  occluders_.clear();
  covers_.clear();
}

void UiBatcher::AddOccluder(Vec2 a, Vec2 b, float radius) {
  // Inside the rounded corners and the shader's smoothed edge, the colour covers all.
  float inset = std::max(radius, 0.f) + 1.f;
  Vec2 lo = glm::min(a, b) + inset, hi = glm::max(a, b) - inset;
  if (hi.x - lo.x < kMinOccluder || hi.y - lo.y < kMinOccluder) return;
  Vec2 c0 = lo / screen_ * 2.f - 1.f, c1 = hi / screen_ * 2.f - 1.f;
  occluders_.push_back({Vec4(c0, c1), quadCount()});
}

void UiBatcher::Push(Vec2 min, Vec2 max, Vec4 uv, uint32_t color, uint32_t outline, float radius,
                     UiMode mode, Vec2 params) {
  Vec2 half = (max - min) * 0.5f, centre = (min + max) * 0.5f;
  // The radius is held to the shorter half side: 30 on a quad of 100 by 40 becomes 20. The
  // absolute values keep the shape valid when a negative scale swaps min and max.
  Vec4 shape(glm::abs(half), std::min(radius, std::min(std::abs(half.x), std::abs(half.y))),
             float(mode));
  // Corners counter-clockwise from the lower left; uv v runs downward in the atlases.
  const Vec2 corners[4] = {Vec2(min.x, min.y), Vec2(max.x, min.y), Vec2(max.x, max.y),
                           Vec2(min.x, max.y)};
  const Vec2 uvs[4] = {Vec2(uv.x, uv.w), Vec2(uv.z, uv.w), Vec2(uv.z, uv.y), Vec2(uv.x, uv.y)};
  for (int i = 0; i < 4; i++) {
    // Pixels to clip space: x = 270 on a screen 1080 wide becomes -0.5.
    vertices_.push_back({corners[i] / screen_ * 2.f - 1.f, uvs[i], color, outline,
                         corners[i] - centre, shape, params});
  }
}

void UiBatcher::AddRect(Vec2 min, Vec2 max, Color color, float radius, float ring) {
  if (color.a <= 0.f) return;
  if (color.a >= kOpaque && ring <= 0.f) AddOccluder(min, max, radius);
  Push(min, max, Vec4(0.f), PackColor(color), 0, radius, UiMode::Solid, Vec2(ring, 0.f));
}

void UiBatcher::AddPicture(Vec2 min, Vec2 max, const PictureAtlas::Entry& entry, Color color,
                           float radius) {
  if (color.a <= 0.f) return;
  Push(min, max, entry.uv, PackColor(color * entry.tint), 0, radius, UiMode::Picture, Vec2(0.f));
}

// Here uv counts repeats instead of atlas positions, so the cell's corner travels in params. Tiles
// of {0, 0, 2, 3} give u from 0 to 2 and v from -3 at the top edge to 0 at the bottom.
void UiBatcher::AddTiled(Vec2 min, Vec2 max, const PictureAtlas::Entry& entry, const Rect& tiles,
                         Color color, float radius) {
  if (color.a <= 0.f) return;
  // Picture v runs downward: the rectangle's top edge is its larger y.
  Vec4 uv(tiles.x, -(tiles.y + tiles.h), tiles.x + tiles.w, -tiles.y);
  Push(min, max, uv, PackColor(color * entry.tint), 0, radius, UiMode::Tiled,
       Vec2(entry.uv.x, entry.uv.y));
}

void UiBatcher::AddText(std::string_view text, const TextStyle& style, const Rect& rect,
                        const UiTransform& xf, Color color, Color outline, float outline_em,
                        bool settled, std::span<const std::string> sprites) {
  if (text.empty() || color.a <= 0.f || !glyphs_.loaded()) return;
  float pixels = style.size * std::abs(xf.scale.y);
  if (pixels < 1.f) return;
  layout_.Layout(text, style, rect, glyphs_, laid_);
  // Each glyph is drawn texel for pixel on whole pixels from a raster of its own size; text on
  // its way between sizes takes the nearest of the fixed size steps. Only text larger than the
  // largest raster is scaled.
  int units = settled ? GlyphCache::SizeUnits(pixels) : GlyphCache::StepSizeUnits(pixels);
  float raster = float(units) / float(GlyphCache::kSizeUnit);
  float k = pixels > float(GlyphCache::kMaxPixels) ? pixels / raster : 1.f;
  Vec2 scale(k * std::abs(xf.scale.x / xf.scale.y), k);
  uint32_t fill = PackColor(color), line = PackColor(outline);
  Vec2 params(outline.a > 0.f ? outline_em * raster : 0.f, 0.f);
  for (const LaidItem& item : laid_) {
    if (item.icon >= 0) {
      std::string_view name = SpriteTagPicture(item.icon, sprites);
      if (!name.empty()) {
        AddPicture(xf.Apply(item.min), xf.Apply(item.max), pictures_.Get(name),
                   Color(1.f, 1.f, 1.f, color.a), 0.f);
      }
      continue;
    }
    const GlyphCache::Glyph& g = glyphs_.Get(item.codepoint, style.bold, units);
    if (g.size.x <= 0.f) continue;
    Vec2 pen = glm::round(xf.Apply(item.pen));
    Vec2 top_left = pen + Vec2(g.offset.x, -g.offset.y) * scale;
    Vec2 bottom_right = top_left + Vec2(g.size.x, -g.size.y) * scale;
    Push(Vec2(top_left.x, bottom_right.y), Vec2(bottom_right.x, top_left.y), g.uv, fill, line, 0.f,
         UiMode::Glyph, params);
  }
}

void UiBatcher::AddCanvases(const Scene& scene, const SceneIndex& index) {
  bool first = true;
  for (const GameObject* root : scene.roots()) {
    const UiParts* parts = index.Ui(root);
    if (!parts || !parts->canvas) continue;
    float factor = parts->canvas->ScaleFactor(screen_);
    Vec2 size = screen_ / factor;
    if (first) {
      canvas_size_ = size;
      canvas_scale_ = factor;
      first = false;
    }
    if (!root->activeInHierarchy()) continue;
    UiTransform xf{Vec2(factor), Vec2(0.f)};
    Walk(index, root, Rect{0.f, 0.f, size.x, size.y}, xf, 1.f, true);
  }
}

void UiBatcher::AddFloatingLabels(const std::vector<FloatingLabel>& labels) {
  TextStyle style;
  style.bold = true;
  style.wrap = false;
  auto covered = [&](const FloatingLabel& l) {
    Vec2 lo = l.screen - l.half, hi = l.screen + l.half;
    for (const auto& [c_lo, c_hi] : covers_) {
      if (lo.x < c_hi.x && c_lo.x < hi.x && lo.y < c_hi.y && c_lo.y < hi.y) return true;
    }
    return false;
  };
  // The numbers are laid at the stream's end, then moved in front of the canvases.
  size_t canvases = vertices_.size();
  for (const FloatingLabel& l : labels) {
    if (l.color.a <= 0.01f || l.pixelSize < 2.f || covered(l)) continue;
    style.size = l.pixelSize;
    Rect rect{l.screen.x - 1.f, l.screen.y - 1.f, 2.f, 2.f};  // centred on the point, never wrapped
    Color outline(0.f, 0.f, 0.f, 0.85f * l.color.a);
    AddText(std::string_view(l.text.data()), style, rect, UiTransform(), l.color, outline,
            kFloatingOutlineEm, false);
  }
  numbers_.assign(vertices_.begin() + ptrdiff_t(canvases), vertices_.end());
  vertices_.resize(canvases);
  vertices_.insert(vertices_.begin(), numbers_.begin(), numbers_.end());
  for (Occluder& o : occluders_) o.quad += int(numbers_.size() / 4);
}

void UiBatcher::Walk(const SceneIndex& index, const GameObject* o, const Rect& parent,
                     UiTransform xf, float shade, bool settled) {
  if (!o->activeInHierarchy()) return;
  const UiParts* parts = index.Ui(o);
  bool canvas = parts && parts->canvas;
  Rect r = (!canvas && parts && parts->rect) ? parts->rect->Resolve(parent) : parent;
  if (!canvas) {
    Vec2 pivot = Vec2(r.x, r.y) + Vec2(r.w, r.h) * Pivot(parts);
    Vec3 s = o->transform().localScale();
    if (s.x != 1.f || s.y != 1.f) {
      xf = xf.ScaledAbout(pivot, Vec2(s));
      settled = false;
    }
    // The squash of a pressed button is its scale; the press darkens it too.
    if (parts && parts->button && parts->button->pressed()) shade *= kPressedShade;
    // A widget scaled to nothing (popping in from zero) hides its whole subtree.
    if (std::abs(xf.scale.x) < 1e-4f || std::abs(xf.scale.y) < 1e-4f) return;
  }
  if (parts) DrawParts(*parts, r, xf, shade, settled);
  for (const Transform* child : o->transform().children())
    Walk(index, child->gameObject(), r, xf, shade, settled);
}

void UiBatcher::DrawParts(const UiParts& p, const Rect& r, const UiTransform& xf, float shade,
                          bool settled) {
  Vec2 lo = xf.Apply(Vec2(r.x, r.y)), hi = xf.Apply(Vec2(r.x + r.w, r.y + r.h));
  float k = std::min(std::abs(xf.scale.x), std::abs(xf.scale.y));
  if (p.image) {
    const Image& img = *p.image;
    if (img.color.a >= kCoverAlpha) covers_.push_back({glm::min(lo, hi), glm::max(lo, hi)});
    if (img.sprite.empty()) {
      AddRect(lo, hi, Shaded(img.color, shade), img.cornerRadius * k);
    } else {
      // Pictures keep their square shape, centred in the rect.
      Vec2 c = (lo + hi) * 0.5f, half = glm::abs(hi - lo) * 0.5f;
      float h = std::min(half.x, half.y);
      AddPicture(c - Vec2(h), c + Vec2(h), pictures_.Get(img.sprite), Shaded(img.color, shade),
                 img.cornerRadius * k);
    }
  }
  if (p.raw) {
    const RawImage& raw = *p.raw;
    AddTiled(lo, hi, pictures_.Get(raw.texture), raw.uvRect, Shaded(raw.color, shade),
             raw.cornerRadius * k);
  }
  if (p.fill) {
    const FillBar& bar = *p.fill;
    float radius = bar.cornerRadius * k;
    AddRect(lo, hi, Shaded(bar.background, shade), radius);
    Vec2 end = bar.vertical ? Vec2(hi.x, lo.y + (hi.y - lo.y) * bar.fill())
                            : Vec2(lo.x + (hi.x - lo.x) * bar.fill(), hi.y);
    if (bar.fill() > 0.f) AddRect(lo, end, Shaded(bar.color, shade), radius);
  }
  if (p.label) {
    const TextLabel& t = *p.label;
    TextStyle style{t.fontSize, t.bold, t.align, t.valign, t.lines > 1};
    AddText(t.text, style, r, xf, Shaded(t.color, shade), t.outline, kLabelOutlineEm, settled,
            t.spriteSheet);
  }
  if (p.stick) DrawStick(*p.stick, r, xf);
}

void UiBatcher::DrawStick(const VirtualJoystick& stick, const Rect& r, const UiTransform& xf) {
  // Sized by the canvas scale, not by xf, so scaling a parent widget moves the resting stick but
  // does not resize it.
  float radius = stick.radius * canvas_scale_;
  float knob = radius * 0.46f;
  bool held = stick.held();
  Vec2 base =
      held ? stick.basePosition() * canvas_scale_ : xf.Apply(r.center() + stick.restPosition);
  // The knob sits where the reading puts it, whether a finger, a key or the mouse set it.
  Vec2 top = base + stick.value() * radius;
  bool active = held || glm::dot(stick.value(), stick.value()) > 0.f;
  // A dark rim under the light ring keeps it visible over pale stone as well as dark ground.
  float rim = radius + 2.f;
  // A corner radius of half the side turns each of these squares into a circle.
  AddRect(base - Vec2(radius), base + Vec2(radius), Color(1.f, 1.f, 1.f, active ? 0.16f : 0.07f),
          radius);
  AddRect(base - Vec2(rim), base + Vec2(rim), Color(0.f, 0.f, 0.f, 0.4f), rim, 8.f);
  AddRect(base - Vec2(radius), base + Vec2(radius), Color(1.f, 1.f, 1.f, active ? 0.7f : 0.45f),
          radius, 4.f);
  AddRect(top - Vec2(knob + 3.f), top + Vec2(knob + 3.f), Color(0.f, 0.f, 0.f, 0.3f), knob + 3.f);
  AddRect(top - Vec2(knob), top + Vec2(knob), Color(1.f, 1.f, 1.f, active ? 0.9f : 0.4f), knob);
}
