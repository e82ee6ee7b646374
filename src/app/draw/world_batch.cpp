#include "app/draw/world_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "app/draw/art_noise.h"
#include "app/draw/bitmap.h"
#include "app/draw/text_layout.h"

namespace {

// Height of one em of a floating number at size 1, in world units.
constexpr float kFloatingEm = 0.22f;
// Unlit glowing renderers (bullets) get a soft halo this many times their largest extent.
constexpr float kHaloScale = 3.2f;
constexpr float kHaloAlpha = 0.55f;
constexpr float kFloatingPopTime = 0.12f;
// A bold digit is a little over half an em wide; the margin keeps neighbours from touching.
constexpr float kFloatingCharEm = 0.58f, kFloatingMarginEm = 0.15f;
// Places a new floating number tries, in order: on its spot, a line above, beside, then further
// out (columns in the number's widths, rows in lines, a little apart so that neighbours rising
// together never touch). Below comes last: the player is there.
constexpr Vec2 kFloatingPlaces[] = {
    {0.f, 0.f}, {0.f, 1.f},  {1.f, 0.5f},  {-1.f, 0.5f}, {0.f, 2.f},    {1.f, 1.5f}, {-1.f, 1.5f},
    {0.f, 3.f}, {1.f, 2.5f}, {-1.f, 2.5f}, {1.f, -0.5f}, {-1.f, -0.5f}, {0.f, -1.f}};
constexpr Vec2 kFloatingGap{1.1f, 1.15f};
// Every unit mesh lies within this distance of its origin (the cylinder's rim, 2 high and 1 wide).
constexpr float kMeshRadius = 1.12f;

}  // namespace

uint32_t PackColor(Color c) {
  return uint32_t(ToByte(c.r)) | uint32_t(ToByte(c.g)) << 8 | uint32_t(ToByte(c.b)) << 16 |
         uint32_t(ToByte(c.a)) << 24;
}

Vec3 CameraView::Project(Vec3 world) const {
  Vec4 clip = viewProjection * Vec4(world, 1.f);
  if (clip.w <= 1e-4f) return Vec3(0.f, 0.f, clip.w);
  Vec2 ndc = Vec2(clip) / clip.w;
  return Vec3((ndc + 1.f) * 0.5f * viewport, clip.w);
}

bool CameraView::GroundPoint(Vec2 screen, float y, Vec3& out) const {
  Vec2 ndc = screen / viewport * 2.f - 1.f;
  Mat4 inv = glm::inverse(viewProjection);
  Vec4 a = inv * Vec4(ndc, -1.f, 1.f), b = inv * Vec4(ndc, 1.f, 1.f);
  Vec3 from = Vec3(a) / a.w, to = Vec3(b) / b.w;
  Vec3 dir = to - from;
  if (std::abs(dir.y) < 1e-6f) return false;
  float t = (y - from.y) / dir.y;
  if (t < 0.f) return false;
  out = from + dir * t;
  return true;
}

WorldBatcher::WorldBatcher() {
  batches_.reserve(32);
  order_.reserve(32);
  fx_.reserve(4096);
  labels_.reserve(FloatingText::kCapacity * 4);
  places_.reserve(4);
  unplaced_.reserve(FloatingText::kCapacity * 4);
}

int WorldBatcher::instanceCount() const {
  int n = 0;
  for (int i = 0; i < active_batches_; i++) n += int(batches_[size_t(i)].instances.size());
  return n;
}

void WorldBatcher::Build(const Scene& scene, const SceneIndex& index, Vec2 viewport) {
  BuildCamera(index, viewport);
  light_ = LightInfo();
  for (const auto& [o, l] : index.lights()) {
    if (!o->activeInHierarchy()) continue;
    light_ = {glm::normalize(l->direction), Vec3(l->color), l->ambient};
    break;
  }
  AddRenderers(index);
  fx_.clear();
  AddHalos(index);
  AddParticles(scene, index);
  AddAimLines(index);
  AddCones(index);
  AddBeams(scene, index);
  AddFloatingTexts(index);
}

void WorldBatcher::BuildCamera(const SceneIndex& index, Vec2 viewport) {
  camera_ = CameraView();
  camera_.viewport = glm::max(viewport, Vec2(1.f));
  for (const auto& [o, cam] : index.cameras()) {
    if (!o->activeInHierarchy()) continue;
    const Transform& t = o->transform();
    camera_.valid = true;
    camera_.position = t.position();
    camera_.rotation = t.rotation();
    camera_.forward = math::Forward(camera_.rotation);
    camera_.right = math::Right(camera_.rotation);
    camera_.up = math::Up(camera_.rotation);
    camera_.background = cam->background;
    camera_.fogStart = cam->fogStart;
    camera_.fogEnd = cam->fogEnd;
    // The engine's frames look along +z; GL's eye space looks along -z.
    Mat4 world = glm::translate(Mat4(1.f), camera_.position) * glm::mat4_cast(camera_.rotation);
    camera_.view = glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
    camera_.projection =
        glm::perspective(cam->fieldOfView * math::kDeg2Rad, camera_.viewport.x / camera_.viewport.y,
                         cam->nearClip, cam->farClip);
    camera_.viewProjection = camera_.projection * camera_.view;
    // The planes from the rows of the view-projection (left, right, bottom, top, near, far).
    Mat4 rows = glm::transpose(camera_.viewProjection);
    for (int i = 0; i < 3; i++) {
      frustum_[size_t(2 * i)] = rows[3] + rows[i];
      frustum_[size_t(2 * i + 1)] = rows[3] - rows[i];
    }
    for (Vec4& plane : frustum_) plane /= glm::length(Vec3(plane));
    return;
  }
}

WorldBatch& WorldBatcher::BatchFor(Mesh mesh, TextureId texture, bool transparent) {
  for (int i = 0; i < active_batches_; i++) {
    WorldBatch& b = batches_[size_t(i)];
    if (b.mesh == mesh && b.texture == texture && b.transparent == transparent) return b;
  }
  if (active_batches_ == int(batches_.size())) batches_.emplace_back();
  WorldBatch& b = batches_[size_t(active_batches_++)];
  b.mesh = mesh;
  b.texture = texture;
  b.transparent = transparent;
  return b;
}

bool WorldBatcher::InView(const Mat4& model) const {
  if (!camera_.valid) return true;
  float scale = std::max(
      {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  Vec4 centre(Vec3(model[3]), 1.f);
  float radius = kMeshRadius * scale;
  for (const Vec4& plane : frustum_) {
    if (glm::dot(plane, centre) < -radius) return false;
  }
  return true;
}

void WorldBatcher::AddRenderers(const SceneIndex& index) {
  for (int i = 0; i < active_batches_; i++) batches_[size_t(i)].instances.clear();
  active_batches_ = 0;
  WorldBatch* last = nullptr;
  for (const auto& [o, r] : index.renderers()) {
    if (!o->activeInHierarchy()) continue;
    const Mat4& model = o->transform().LocalToWorld();
    if (!InView(model)) continue;
    bool transparent = r->color.a < 0.999f;
    // Neighbouring renderers (the blocks of a chunk) nearly always share a batch.
    if (!last || last->mesh != r->mesh || last->texture != r->texture ||
        last->transparent != transparent) {
      last = &BatchFor(r->mesh, r->texture, transparent);
    }
    last->instances.push_back(
        {model, r->color, Vec4(Vec3(r->emission), r->unlit ? 1.f : 0.f), r->baseMapST});
  }
  OrderOpaque();
}

void WorldBatcher::OrderOpaque() {
  auto rank = [](const WorldBatch& b) {
    return b.transparent ? 2 : (b.mesh == Mesh::Quad ? 1 : 0);
  };
  order_.clear();
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < active_batches_; k++) {
      if (rank(batches_[size_t(k)]) == r) order_.push_back(k);
    }
  }
  Vec3 eye = camera_.position, ahead = camera_.forward;
  auto depth = [&](const WorldInstance& i) { return glm::dot(Vec3(i.model[3]) - eye, ahead); };
  for (int k = 0; k < active_batches_; k++) {
    WorldBatch& b = batches_[size_t(k)];
    if (b.transparent) continue;
    std::sort(b.instances.begin(), b.instances.end(),
              [&](const WorldInstance& x, const WorldInstance& y) { return depth(x) < depth(y); });
  }
}

void WorldBatcher::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint32_t color, FxShape shape) {
  float s = float(shape);
  fx_.push_back({a, Vec2(0.f, 0.f), color, s});
  fx_.push_back({b, Vec2(1.f, 0.f), color, s});
  fx_.push_back({c, Vec2(1.f, 1.f), color, s});
  fx_.push_back({d, Vec2(0.f, 1.f), color, s});
}

void WorldBatcher::AddHalos(const SceneIndex& index) {
  for (const auto& [o, r] : index.renderers()) {
    if (!r->unlit || !o->activeInHierarchy()) continue;
    Vec3 glow(r->emission);
    if (glow.r + glow.g + glow.b <= 0.f) continue;
    Mat4 m = o->transform().LocalToWorld();
    float extent =
        std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    float half = extent * kHaloScale * 0.5f;
    Vec3 p(m[3]), rx = camera_.right * half, uy = camera_.up * half;
    Quad(p - rx - uy, p + rx - uy, p + rx + uy, p - rx + uy, PackColor(Color(glow, kHaloAlpha)),
         FxShape::Glow);
  }
}

void WorldBatcher::AddParticles(const Scene& scene, const SceneIndex& index) {
  double now = scene.time().time;
  for (const auto& [o, burst] : index.bursts()) {
    if (!o->activeInHierarchy()) continue;
    float t = float(now - burst->startTime());
    if (t < 0.f || t > burst->lifetime || burst->lifetime <= 0.f) continue;
    float f = t / burst->lifetime;
    Vec3 origin = o->transform().position();
    uint32_t color = PackColor(glm::mix(burst->color, burst->colorEnd, f));
    float half = burst->size * (1.f - 0.5f * f) * 0.5f;
    Vec3 r = camera_.right * half, u = camera_.up * half;
    for (int i = 0; i < burst->count; i++) {
      // Each particle's direction and speed come from the burst's seed: same burst, same spray.
      uint32_t h = art::Hash(burst->seed() * 2654435761U + uint32_t(i));
      float yaw = art::Unit(h) * 6.2831853f;
      float rise = 0.35f + 0.65f * art::Unit(art::Hash(h));
      float speed = burst->speed * (0.5f + 0.5f * art::Unit(art::Hash(h + 1U)));
      Vec3 dir = glm::normalize(Vec3(std::cos(yaw), rise, std::sin(yaw)));
      Vec3 p = origin + dir * (speed * t) - Vec3(0.f, 0.5f * burst->gravity * t * t, 0.f);
      p.y = std::max(p.y, std::min(origin.y, 0.02f));  // settle on the ground
      Quad(p - r - u, p + r - u, p + r + u, p - r + u, color, FxShape::Disc);
    }
  }
}

void WorldBatcher::AddAimLines(const SceneIndex& index) {
  for (const auto& [o, line] : index.aimLines()) {
    if (!o->activeInHierarchy()) continue;
    const Transform& t = o->transform();
    Vec3 a = t.TransformPoint(Vec3(0.f)), b = t.TransformPoint(line->endPoint);
    Vec3 across = glm::cross(b - a, Vec3(0.f, 1.f, 0.f));
    float len = glm::length(across);
    if (len < 1e-5f) continue;
    across *= line->width * 0.5f / len;
    Quad(a - across, b - across, b + across, a + across, PackColor(line->color), FxShape::Line);
  }
}

void WorldBatcher::AddCones(const SceneIndex& index) {
  for (const auto& [o, cone] : index.cones()) {
    if (!o->activeInHierarchy() || cone->distance <= 0.f) continue;
    const Transform& t = o->transform();
    Vec3 apex = t.TransformPoint(Vec3(0.f));
    int steps = std::clamp(int(cone->angle / 3.f) + 2, 2, 64);
    uint32_t color = PackColor(cone->color);
    // Through a plain pointer: a lambda may not capture a structured binding (clang 14).
    const auto* shape = cone;
    auto arc = [&](int k) {
      float a = (-0.5f + float(k) / float(steps)) * shape->angle * math::kDeg2Rad;
      return t.TransformPoint(Vec3(std::sin(a), 0.f, std::cos(a)) * shape->distance);
    };
    Vec3 prev = arc(0);
    for (int k = 1; k <= steps; k++) {
      Vec3 next = arc(k);
      // A degenerate quad: (apex, apex, prev, next) draws the one triangle of the slice.
      Quad(apex, apex, prev, next, color, FxShape::Fan);
      prev = next;
    }
  }
}

void WorldBatcher::AddBeams(const Scene& scene, const SceneIndex& index) {
  const float now = float(std::fmod(scene.time().time, 1000.0));
  for (const auto& [o, beam] : index.beams()) {
    if (!o->activeInHierarchy()) continue;
    Vec3 a = beam->startPoint, b = beam->endPoint;
    Vec3 along = b - a;
    float len = glm::length(along);
    if (len < 1e-4f) continue;
    // Flat across the view, so the beam shows its width from any angle.
    Vec3 side = glm::cross(along, camera_.forward);
    float side_len = glm::length(side);
    if (side_len < 1e-5f) continue;
    side /= side_len;
    Color c = beam->color;
    // A wide soft glow, then a bright core that flickers a little.
    float flicker = 0.85f + 0.15f * std::sin(now * 53.f + float(beam->particleCount()));
    Vec3 glow = side * beam->width * 1.6f;
    Quad(a - glow, b - glow, b + glow, a + glow, PackColor(Color(Vec3(c), 0.55f * flicker)),
         FxShape::Line);
    Vec3 core = side * beam->width * 0.35f;
    Quad(a - core, b - core, b + core, a + core, PackColor(Color(1.f, 1.f, 1.f, 0.95f)),
         FxShape::Line);
    // The particles run from the muzzle to the hit point.
    const Transform& t = o->transform();
    float half = beam->width * 0.9f;
    Vec3 r = camera_.right * half, u = camera_.up * half;
    uint32_t dot = PackColor(Color(Vec3(c), 0.8f));
    for (int i = 0; i < beam->particleCount(); i++) {
      const Beam::Particle& p = beam->particles()[size_t(i)];
      float flow = std::fmod(now * 6.f, 1.f) * p.size.z;
      Vec3 local = p.position + Vec3(0.f, 0.f, flow);
      if (local.z > beam->distance) continue;
      Vec3 w = t.TransformPoint(local);
      Quad(w - r - u, w + r - u, w + r + u, w - r + u, dot, FxShape::Glow);
    }
    // A hot spot where the beam strikes.
    Vec3 hr = camera_.right * beam->width * 2.2f, hu = camera_.up * beam->width * 2.2f;
    Quad(b - hr - hu, b + hr - hu, b + hr + hu, b - hr + hu, PackColor(Color(Vec3(c), 0.9f)),
         FxShape::Glow);
  }
}

void WorldBatcher::AddFloatingTexts(const SceneIndex& index) {
  labels_.clear();
  unplaced_.clear();
  if (!camera_.valid) return;
  float focal = camera_.projection[1][1] * camera_.viewport.y * 0.5f;
  size_t system = 0;
  for (const auto& [o, ft] : index.floatingTexts()) {
    if (!o->activeInHierarchy() || ft->lifetime <= 0.f) continue;
    if (system == places_.size()) places_.emplace_back();
    PlaceTable& table = places_[system++];
    if (table.owner != ft) table = PlaceTable{ft, {}};
    for (size_t i = 0; i < ft->entries().size(); i++) {
      const FloatingText::Entry& e = ft->entries()[i];
      if (!e.live) continue;
      Vec3 s = camera_.Project(e.position + Vec3(0.f, ft->riseSpeed * e.age, 0.f));
      if (s.z <= 0.05f) continue;
      float life = e.age / ft->lifetime;
      float pop = e.age < kFloatingPopTime
                      ? 1.f + 0.5f * glm::pow(1.f - e.age / kFloatingPopTime, 2.f)
                      : 1.f;
      FloatingLabel label;
      size_t chars =
          UnfoldDigits(std::string_view(e.text.data()), label.text.data(), label.text.size());
      float em = kFloatingEm * e.size * focal / s.z;
      label.depth = s.z;
      label.pixelSize = em * pop;
      label.half = Vec2(kFloatingCharEm * float(chars) + 2.f * kFloatingMarginEm, 1.f) * em * 0.5f;
      label.screen = Vec2(s);
      label.color = e.color;
      label.color.a *= 1.f - glm::smoothstep(0.55f, 1.f, life);
      FloatingPlace& place = table.places[i];
      if (place.serial == e.serial) {
        label.screen += place.offset * em;
      } else {
        label.placed = false;
        unplaced_.push_back({labels_.size(), &place, e.serial, em});
      }
      labels_.push_back(label);
    }
  }
  PlaceNewLabels();
  // Far numbers first, so near ones draw over them.
  std::sort(labels_.begin(), labels_.end(),
            [](const FloatingLabel& a, const FloatingLabel& b) { return a.depth > b.depth; });
}

void WorldBatcher::PlaceNewLabels() {
  // Oldest first, so a burst fills the places around its spot in the order it was fired.
  std::sort(unplaced_.begin(), unplaced_.end(),
            [](const Unplaced& a, const Unplaced& b) { return a.serial < b.serial; });
  // How much of the shown numbers a label at its present place would cover, in square pixels.
  auto covered = [&](const FloatingLabel& l) {
    float area = 0.f;
    for (const FloatingLabel& other : labels_) {
      Vec2 overlap = glm::max(other.half + l.half - glm::abs(other.screen - l.screen), Vec2(0.f));
      if (other.placed) area += overlap.x * overlap.y;
    }
    return area;
  };
  for (const Unplaced& u : unplaced_) {
    FloatingLabel& label = labels_[u.label];
    Vec2 spot = label.screen, step = Vec2(label.half.x * 2.f / u.em, 1.f) * kFloatingGap;
    // The first clear place; in a crowd too thick for any, the one that covers the least.
    Vec2 chosen(0.f);
    float least = std::numeric_limits<float>::max();
    for (Vec2 place : kFloatingPlaces) {
      label.screen = spot + place * step * u.em;
      float area = covered(label);
      if (area < least) {
        least = area;
        chosen = place * step;
      }
      if (area <= 0.f) break;
    }
    label.screen = spot + chosen * u.em;
    *u.place = {u.serial, chosen};
    label.placed = true;
  }
}
