#include "app/draw/world_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "app/draw/art_noise.h"
#include "app/draw/bitmap.h"
#include "app/draw/text_layout.h"

namespace {

// Height of one em of a floating number at size 1, in world units.
constexpr float kFloatingEm = 0.22f;
// Numbers emitted at one spot in quick succession (a burst on one ore) spread this far, in ems,
// instead of printing over each other.
constexpr Vec2 kFloatingSpread{1.4f, 0.7f};
// Unlit glowing renderers (bullets) get a soft halo this many times their largest extent.
constexpr float kHaloScale = 3.2f;
constexpr float kHaloAlpha = 0.55f;
constexpr float kFloatingPopTime = 0.12f;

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
  fx_.reserve(4096);
  labels_.reserve(FloatingText::kCapacity * 4);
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

void WorldBatcher::AddRenderers(const SceneIndex& index) {
  for (int i = 0; i < active_batches_; i++) batches_[size_t(i)].instances.clear();
  active_batches_ = 0;
  WorldBatch* last = nullptr;
  for (const auto& [o, r] : index.renderers()) {
    if (!o->activeInHierarchy()) continue;
    bool transparent = r->color.a < 0.999f;
    // Neighbouring renderers (the blocks of a chunk) nearly always share a batch.
    if (!last || last->mesh != r->mesh || last->texture != r->texture ||
        last->transparent != transparent) {
      last = &BatchFor(r->mesh, r->texture, transparent);
    }
    last->instances.push_back({o->transform().LocalToWorld(), r->color,
                               Vec4(Vec3(r->emission), r->unlit ? 1.f : 0.f), r->baseMapST});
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
    auto arc = [&](int k) {
      float a = (-0.5f + float(k) / float(steps)) * cone->angle * math::kDeg2Rad;
      return t.TransformPoint(Vec3(std::sin(a), 0.f, std::cos(a)) * cone->distance);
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

void WorldBatcher::AddFloatingTexts(const SceneIndex& index) {
  labels_.clear();
  if (!camera_.valid) return;
  float focal = camera_.projection[1][1] * camera_.viewport.y * 0.5f;
  for (const auto& [o, ft] : index.floatingTexts()) {
    if (!o->activeInHierarchy() || ft->lifetime <= 0.f) continue;
    const FloatingText::Entry* first = ft->entries().data();
    for (const FloatingText::Entry& e : ft->entries()) {
      if (!e.live) continue;
      uint32_t h = art::Hash(uint32_t(&e - first) * 0x9e3779b1U);
      Vec2 jitter = (Vec2(art::Unit(h), art::Unit(art::Hash(h))) - 0.5f) * kFloatingSpread;
      Vec3 s = camera_.Project(e.position + Vec3(0.f, ft->riseSpeed * e.age, 0.f));
      if (s.z <= 0.05f) continue;
      float life = e.age / ft->lifetime;
      float pop = e.age < kFloatingPopTime
                      ? 1.f + 0.5f * glm::pow(1.f - e.age / kFloatingPopTime, 2.f)
                      : 1.f;
      FloatingLabel label;
      UnfoldDigits(std::string_view(e.text.data()), label.text.data(), label.text.size());
      label.depth = s.z;
      label.pixelSize = kFloatingEm * e.size * pop * focal / s.z;
      label.screen = Vec2(s) + jitter * (kFloatingEm * e.size * focal / s.z);
      label.color = e.color;
      label.color.a *= 1.f - glm::smoothstep(0.55f, 1.f, life);
      labels_.push_back(label);
    }
  }
  // Far numbers first, so near ones draw over them.
  std::sort(labels_.begin(), labels_.end(),
            [](const FloatingLabel& a, const FloatingLabel& b) { return a.depth > b.depth; });
}
