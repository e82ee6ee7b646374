#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ray_shapes.h"
#include "platform/scene.h"

// --- components ----------------------------------------------------------------------------

void Collider::Attach() {
  if (!gameObject()->collider_) gameObject()->collider_ = this;
  scene().physics().Register(this);
}

const Bounds& Collider::bounds() const {
  Physics& physics = scene().physics();
  if (dirty_) physics.SyncTransforms();
  return physics.views_[index_].bounds;
}

void Collider::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  scene().physics().OnActiveChanged(this);
}

void Rigidbody::Attach() { scene().physics().Register(this); }

// --- geometry helpers ----------------------------------------------------------------------

namespace {

// floor(v / kCellSize) for the finite coordinates of the field, without a call to floorf.
int Cell(float v) {
  float q = v / Physics::kCellSize;
  int i = int(q);
  return i - int(q < float(i));
}

// Entry distance of a ray into a collider's world shape, with the surface normal.
bool RayCollider(Vec3 o, Vec3 d, ColliderShape shape, const Bounds& b, float max_t, float& t_out,
                 Vec3& n_out) {
  return shape == ColliderShape::Sphere
             ? ray_shapes::RaySphere(o, d, b.center(), b.extents().x, max_t, t_out, n_out)
             : ray_shapes::RayBox(o, d, b, max_t, t_out, n_out);
}

float SqDistPointBox(Vec3 p, const Bounds& b) {
  Vec3 q = glm::clamp(p, b.min, b.max);
  Vec3 diff = p - q;
  return glm::dot(diff, diff);
}

// The shortest way out of box b on the ground plane for a circle of radius r at p; false when
// they do not overlap.
bool PushOutOfBox(Vec2 p, float r, const Bounds& b, Vec2& push) {
  Vec2 q = glm::clamp(p, Vec2(b.min.x, b.min.z), Vec2(b.max.x, b.max.z));
  Vec2 d = p - q;
  float dist2 = glm::dot(d, d);
  if (dist2 >= r * r) return false;
  if (dist2 > 1e-12f) {
    float dist = std::sqrt(dist2);
    push = d / dist * (r - dist);
    return true;
  }
  // Centre inside the box: leave through the nearest face.
  float left = p.x - b.min.x, right = b.max.x - p.x;
  float back = p.y - b.min.z, front = b.max.z - p.y;
  float m = std::min({left, right, back, front});
  if (m == left) {
    push = {-(left + r), 0.f};
  } else if (m == right) {
    push = {right + r, 0.f};
  } else if (m == back) {
    push = {0.f, -(back + r)};
  } else {
    push = {0.f, front + r};
  }
  return true;
}

float Radius(ColliderShape shape, const Bounds& b) {
  return shape == ColliderShape::Sphere ? b.extents().x : glm::length(b.extents());
}

// Fraction of the segment p0 -> p0 + delta at which a sphere of radius r first touches the
// shape with bounds b; 0 when it touches at the start. Negative when it never touches.
float SweepSphere(Vec3 p0, Vec3 delta, float r, ColliderShape shape, const Bounds& b) {
  float len = glm::length(delta);
  Vec3 d = len > 1e-9f ? delta / len : Vec3(1.f, 0.f, 0.f);
  float t;
  Vec3 n;
  if (shape == ColliderShape::Sphere) {
    if (!ray_shapes::RaySphere(p0, d, b.center(), b.extents().x + r, len, t, n)) return -1.f;
  } else {
    Bounds grown{b.min - Vec3(r), b.max + Vec3(r)};
    if (!ray_shapes::RayBox(p0, d, grown, len, t, n)) return -1.f;
  }
  return len > 1e-9f ? t / len : 0.f;
}

// A collider sits in the cells its bounds cover less 1e-4 on their far sides (see SyncTransforms),
// so the cells a ray looks in are widened by this on every side; it also covers rounding.
constexpr float kRayMargin = 1e-3f;

// Cell(), for a coordinate that may lie absurdly far out, without a call to floor (the ray walk
// takes two for every column).
int ClampedCell(float v) {
  float c = std::clamp(v / Physics::kCellSize, -1e9f, 1e9f);
  int i = int(c);
  return i - int(c < float(i));
}

// Calls visit(cx, cz) for cells lo..hi of column k along axis a, in the order `step` gives.
template <class Visit>
void VisitColumn(int a, int k, int lo, int hi, int step, Visit& visit) {
  for (int j = step > 0 ? lo : hi;; j += step) {
    visit(a == 0 ? k : j, a == 0 ? j : k);
    if (j == (step > 0 ? hi : lo)) return;
  }
}

// The columns of cells a ray crosses along its longer horizontal axis `a`, each widened by the
// margin on both axes.
class RayColumns {
 public:
  struct Column {
    int k, lo, hi;  // the column on axis a and its run of cells on the other axis
    float t0;       // where the ray comes within the margin of it
    float safe;     // every touch nearer than this lies in this column or the ones before
  };

  RayColumns(Vec3 o, Vec3 d, float max_t, int a)
      : step_(d[a] > 0.f ? 1 : -1), oa_(o[a]), ob_(o[2 - a]), db_(d[2 - a]), max_t_(max_t) {
    m_ = kRayMargin * float(step_);
    inv_ = 1.f / d[a];
  }
  int MinorStep() const { return db_ >= 0.f ? 1 : -1; }
  Column First() const { return At(ClampedCell(oa_ - m_), 0.f); }
  Column After(const Column& c) const { return At(c.k + step_, std::max(0.f, c.safe)); }
  bool Past(const Column& c) const { return c.t0 > max_t_; }

 private:
  Column At(int k, float t0) const {
    float exit = float(step_ > 0 ? k + 1 : k);
    float t1 = std::min(max_t_, (exit + m_ - oa_) * inv_);
    float b0 = ob_ + db_ * t0, b1 = ob_ + db_ * t1;
    return {k, ClampedCell(std::min(b0, b1) - kRayMargin),
            ClampedCell(std::max(b0, b1) + kRayMargin), t0, (exit - m_ - oa_) * inv_};
  }

  int step_;
  float oa_, ob_, db_, max_t_, m_, inv_;
};

// Calls visit(cx, cz) for every cell that can hold a collider the ray from o along unit d touches
// within max_t, column by column along the ray's longer horizontal axis, nearer columns first.
// After each column it stops once done(t) says that the nearest touch so far is no farther than
// t, every touch up to t having been seen by then. Returns false when it gave up after `budget`
// cells.
template <class Visit, class Done>
bool WalkRay(Vec3 o, Vec3 d, float max_t, int budget, Visit&& visit, Done&& done) {
  int a = std::fabs(d.x) >= std::fabs(d.z) ? 0 : 2, b = 2 - a;
  if (!(std::fabs(d[a]) * max_t > kRayMargin)) {
    // It moves less than the margin over the ground: the cells around the origin hold all it can
    // touch.
    int lo = ClampedCell(o[b] - 2.f * kRayMargin), hi = ClampedCell(o[b] + 2.f * kRayMargin);
    for (int k = ClampedCell(o[a] - 2.f * kRayMargin); k <= ClampedCell(o[a] + 2.f * kRayMargin);
         k++) {
      if ((budget -= hi - lo + 1) < 0) return false;
      VisitColumn(a, k, lo, hi, 1, visit);
    }
    return true;
  }
  RayColumns columns(o, d, max_t, a);
  // Each column is worked out before the one ahead is visited, so that the cells' memory is
  // fetched while the next column is being computed.
  for (RayColumns::Column c = columns.First(); !columns.Past(c);) {
    RayColumns::Column next = columns.After(c);
    if ((budget -= c.hi - c.lo + 1) < 0) return false;
    VisitColumn(a, c.k, c.lo, c.hi, columns.MinorStep(), visit);
    if (done(c.safe)) return true;
    c = next;
  }
  return true;
}

}  // namespace

// --- Physics -------------------------------------------------------------------------------

Physics::Physics() : heads_(kBuckets, kNone) { collide_.fill(0xFFFFFFFFu); }

void Physics::SetLayerCollision(int a, int b, bool collide) {
  auto set = [&](int x, int y) {
    if (collide) {
      collide_[x] |= 1u << y;
    } else {
      collide_[x] &= ~(1u << y);
    }
  };
  set(a, b);
  set(b, a);
}

void Physics::Register(Collider* c) {
  c->index_ = uint32_t(colliders_.size());
  colliders_.push_back(c);
  views_.emplace_back();
  nodes_.resize(colliders_.size() * kMaxCellsPerCollider);
  c->dirty_ = true;
  dirty_.push_back(c);
}

void Physics::Register(Rigidbody* b) { bodies_.push_back(Body{b}); }

void Physics::Reserve() {
  dirty_.reserve(colliders_.size() + 16);
  contacts_.reserve(bodies_.size() * kMaxTouches + 16);
  large_.reserve(64);
}

void Physics::OnTransformChanged(Collider* c) {
  if (c->dirty_) return;
  c->dirty_ = true;
  dirty_.push_back(c);
}

void Physics::OnActiveChanged(Collider* c) {
  if (!Eligible(c)) {
    if (c->in_grid_) Remove(c);
    return;
  }
  // A collider already waiting for the sync stays queued once: the sync inserts it with fresh
  // bounds either way, and queueing it twice would grow the list on every re-activation.
  OnTransformChanged(c);
}

bool Physics::Eligible(Collider* c) const {
  return c->enabled_ && c->gameObject()->activeInHierarchy();
}

uint32_t Physics::CellKey(int cx, int cz) {
  return (uint32_t(cx) * 73856093u) ^ (uint32_t(cz) * 19349663u);
}

uint32_t Physics::Bucket(int cx, int cz) const { return CellKey(cx, cz) & (kBuckets - 1); }

void Physics::UpdateBounds(Collider* c) {
  View& v = views_[c->index_];
  v.layer = uint8_t(c->gameObject()->layer);
  v.shape = c->shape;
  v.trigger = c->isTrigger;
  const Mat4& m = c->transform().LocalToWorld();
  Vec3 center = Vec3(m * Vec4(c->center, 1.f));
  Vec3 half;
  if (c->shape == ColliderShape::Sphere) {
    Vec3 s = c->transform().lossyScale();
    float r = c->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    half = Vec3(r);
  } else {
    Vec3 h = c->size * 0.5f;
    for (int a = 0; a < 3; a++) {
      half[a] = std::fabs(m[0][a]) * h.x + std::fabs(m[1][a]) * h.y + std::fabs(m[2][a]) * h.z;
    }
  }
  v.bounds = {center - half, center + half};
}

void Physics::SyncTransforms() {
  for (size_t i = 0; i < dirty_.size(); i++) {
    Collider* c = dirty_[i];
    c->dirty_ = false;
    if (!Eligible(c)) continue;
    UpdateBounds(c);
    const Bounds& b = views_[c->index_].bounds;
    int x0 = Cell(b.min.x), z0 = Cell(b.min.z);
    int x1 = std::max(x0, Cell(b.max.x - 1e-4f));
    int z1 = std::max(z0, Cell(b.max.z - 1e-4f));
    if (c->in_grid_ && x0 == c->cell_min_x_ && z0 == c->cell_min_z_ && x1 == c->cell_max_x_ &&
        z1 == c->cell_max_z_) {
      continue;
    }
    if (c->in_grid_) Remove(c);
    c->cell_min_x_ = x0;
    c->cell_min_z_ = z0;
    c->cell_max_x_ = x1;
    c->cell_max_z_ = z1;
    Insert(c);
  }
  dirty_.clear();
}

void Physics::Insert(Collider* c) {
  int cells = (c->cell_max_x_ - c->cell_min_x_ + 1) * (c->cell_max_z_ - c->cell_min_z_ + 1);
  c->in_grid_ = true;
  c->large_ = cells > kMaxCellsPerCollider;
  if (c->large_) {
    large_.push_back(c->index_);
    return;
  }
  c->node_count_ = uint8_t(cells);
  uint32_t k = c->index_ * kMaxCellsPerCollider;
  for (int x = c->cell_min_x_; x <= c->cell_max_x_; x++) {
    for (int z = c->cell_min_z_; z <= c->cell_max_z_; z++, k++) {
      uint32_t bucket = Bucket(x, z);
      Node& n = nodes_[k];
      n.collider = c->index_;
      n.cell = CellKey(x, z);
      n.prev = kHeadOf | bucket;
      n.next = heads_[bucket];
      if (n.next != kNone) nodes_[n.next].prev = k;
      heads_[bucket] = k;
    }
  }
}

void Physics::Remove(Collider* c) {
  c->in_grid_ = false;
  if (c->large_) {
    large_.erase(std::find(large_.begin(), large_.end(), c->index_));
    return;
  }
  // The nodes know their neighbours and, at the head of a list, their bucket: removal reads
  // neither the collider's cells nor its bounds.
  uint32_t k = c->index_ * kMaxCellsPerCollider;
  for (uint32_t end = k + c->node_count_; k < end; k++) {
    Node& n = nodes_[k];
    if (n.prev & kHeadOf) {
      heads_[n.prev & ~kHeadOf] = n.next;
    } else {
      nodes_[n.prev].next = n.next;
    }
    if (n.next != kNone) nodes_[n.next].prev = n.prev;
  }
}

Physics::View* Physics::FirstVisit(uint32_t index) {
  View& v = views_[index];
  if (v.stamp == stamp_) return nullptr;
  v.stamp = stamp_;
  return &v;
}

template <class F>
void Physics::ForEachInCell(int cx, int cz, F&& f) {
  for (uint32_t k = heads_[Bucket(cx, cz)]; k != kNone; k = nodes_[k].next) {
    uint32_t index = nodes_[k].collider;
    if (View* v = FirstVisit(index)) f(index, *v);
  }
}

template <class F>
void Physics::ForEachOwnInCell(int cx, int cz, F&& f) {
  uint32_t key = CellKey(cx, cz);
  for (uint32_t k = heads_[key & (kBuckets - 1)]; k != kNone; k = nodes_[k].next) {
    if (nodes_[k].cell != key) continue;
    uint32_t index = nodes_[k].collider;
    if (View* v = FirstVisit(index)) f(index, *v);
  }
}

template <class F>
void Physics::ForEachInGrid(F&& f) {
  for (Collider* c : colliders_) {
    if (!c->in_grid_) continue;
    if (View* v = FirstVisit(c->index_)) f(c->index_, *v);
  }
}

template <class F>
void Physics::ForEachLarge(F&& f) {
  for (uint32_t index : large_) {
    if (View* v = FirstVisit(index)) f(index, *v);
  }
}

template <bool kOwnCells, class F>
void Physics::ForEachInRegion(Vec3 min, Vec3 max, F&& f) {
  SyncTransforms();
  stamp_++;
  int x0 = Cell(min.x), x1 = Cell(max.x), z0 = Cell(min.z), z1 = Cell(max.z);
  if (int64_t(x1 - x0 + 1) * (z1 - z0 + 1) > int64_t(kBuckets)) {
    ForEachInGrid(f);
    return;
  }
  for (int x = x0; x <= x1; x++) {
    for (int z = z0; z <= z1; z++) {
      if constexpr (kOwnCells) {
        ForEachOwnInCell(x, z, f);
      } else {
        ForEachInCell(x, z, f);
      }
    }
  }
  ForEachLarge(f);
}

bool Physics::Raycast(Vec3 origin, Vec3 dir, float max_distance, LayerMask mask, RaycastHit& hit) {
  float len = glm::length(dir);
  if (len < 1e-12f || max_distance < 0.f) return false;
  dir /= len;
  SyncTransforms();
  stamp_++;
  float best = std::numeric_limits<float>::infinity();
  uint32_t best_c = kNone;
  Vec3 best_n(0.f);
  auto test = [&](uint32_t index, const View& v) {
    if (!(mask & LayerBit(v.layer))) return;
    float t;
    Vec3 n;
    if (!RayCollider(origin, dir, v.shape, v.bounds, max_distance, t, n)) return;
    // Equal distances go to the earlier collider, whatever order the cells are walked in.
    if (t < best || (t == best && index < best_c)) {
      best = t;
      best_c = index;
      best_n = n;
    }
  };
  ForEachLarge(test);
  // Past as many cells as there are colliders, testing every collider is the cheaper way. The
  // nearest hit is the same whatever order the colliders are tested in, so a cell's bucket
  // neighbours wait for their own cells.
  auto in_cell = [&](int cx, int cz) { ForEachOwnInCell(cx, cz, test); };
  auto settled = [&](float t) { return best <= t; };
  if (!WalkRay(origin, dir, max_distance, int(colliders_.size()), in_cell, settled)) {
    ForEachInGrid(test);
  }
  if (best_c == kNone) return false;
  hit = {colliders_[best_c], origin + dir * best, best_n, best};
  return true;
}

int Physics::OverlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask) {
  int count = 0;
  float r2 = radius * radius;
  ForEachInRegion(center - Vec3(radius), center + Vec3(radius), [&](uint32_t index, View& v) {
    if (count >= int(out.size()) || !(mask & LayerBit(v.layer))) return;
    const Bounds& b = v.bounds;
    bool inside;
    if (v.shape == ColliderShape::Sphere) {
      float r = radius + b.extents().x;
      Vec3 d = center - b.center();
      inside = glm::dot(d, d) <= r * r;
    } else {
      inside = SqDistPointBox(center, b) <= r2;
    }
    if (inside) out[count++] = colliders_[index];
  });
  return count;
}

void Physics::Step(float dt) {
  SyncTransforms();
  contacts_.clear();
  for (Body& body : bodies_) {
    Rigidbody* rb = body.rb;
    if (rb->isKinematic || !rb->gameObject()->activeInHierarchy()) {
      body.touch_count = 0;
      continue;
    }
    Vec3 delta = rb->velocity * dt;
    Collider* col = rb->gameObject()->collider();
    if (col && Eligible(col) && col->isTrigger) {
      MoveTrigger(body, *col, delta);
    } else if (col && Eligible(col)) {
      MoveSolid(body, *col, delta);
    } else if (delta != Vec3(0.f)) {
      rb->transform().SetPosition(rb->transform().position() + delta);
    }
  }
  for (size_t i = 0; i < contacts_.size(); i++) {
    Contact ct = contacts_[i];
    for (Collider* side : {ct.trigger, ct.other}) {
      Collider* partner = side == ct.trigger ? ct.other : ct.trigger;
      GameObject* o = side->gameObject();
      if (!o->activeInHierarchy() || !partner->gameObject()->activeInHierarchy()) break;
      for (const auto& comp : o->components()) {
        auto trigger = comp->hooks_->on_trigger;
        if (trigger && o->activeInHierarchy()) trigger(comp.get(), *partner);
      }
    }
  }
}

void Physics::MoveTrigger(Body& body, Collider& col, Vec3 delta) {
  Vec3 p0 = views_[col.index_].bounds.center();
  float r = Radius(col.shape, col.bounds());
  int layer = col.gameObject()->layer;
  struct Touch {
    uint32_t c;
    float t;
  };
  std::array<Touch, kMaxTouches> found;  // the first n are set
  int n = 0;
  Vec3 lo = glm::min(p0, p0 + delta) - Vec3(r), hi = glm::max(p0, p0 + delta) + Vec3(r);
  // Only touches at equal distances could come in another order than the buckets' (every
  // trigger of the game acts on its first touch whatever it is), so the sweep looks at the
  // colliders of each cell alone.
  ForEachInRegion<true>(lo, hi, [&](uint32_t c, const View& v) {
    if (c == col.index_ || !LayersCollide(layer, v.layer)) return;
    float t = SweepSphere(p0, delta, r, v.shape, v.bounds);
    if (t < 0.f) return;
    // Keep the nearest kMaxTouches along the path, nearest first.
    if (n == kMaxTouches && t >= found[kMaxTouches - 1].t) return;
    int i = n < kMaxTouches ? n++ : kMaxTouches - 1;
    for (; i > 0 && found[size_t(i - 1)].t > t; i--) found[size_t(i)] = found[size_t(i - 1)];
    found[size_t(i)] = {c, t};
  });

  auto was_touching = [&](Collider* c) {
    for (int i = 0; i < body.touch_count; i++) {
      if (body.touching[i] == c) return true;
    }
    return false;
  };
  float stop = 1.f;
  for (int i = 0; i < n; i++) {
    Collider* c = colliders_[found[i].c];
    if (!was_touching(c)) {
      contacts_.push_back({&col, c});
      stop = std::min(stop, found[i].t);
    }
  }
  body.touch_count = n;
  for (int i = 0; i < n; i++) body.touching[i] = colliders_[found[i].c];
  // A moving trigger ends its step where it first touches something new.
  Transform& tr = body.rb->transform();
  tr.SetPosition(tr.position() + delta * stop);
}

template <class F>
void Physics::ForEachSolidNear(const SolidProbe& probe, Vec3 c, F&& f) {
  ForEachInRegion(c - Vec3(probe.r), c + Vec3(probe.r), [&](uint32_t o, const View& v) {
    if (o == probe.self || v.trigger || !LayersCollide(probe.layer, v.layer)) return;
    const Bounds& b = v.bounds;
    if (b.max.y > probe.y0 && b.min.y < probe.y1) f(b);
  });
}

bool Physics::PushOutPass(const SolidProbe& probe, Vec3& c) {
  bool moved = false;
  ForEachSolidNear(probe, c, [&](const Bounds& b) {
    Vec2 push;
    if (!PushOutOfBox(Vec2(c.x, c.z), probe.r, b, push)) return;
    c.x += push.x;
    c.z += push.y;
    moved = true;
  });
  return moved;
}

float Physics::PushOut(const SolidProbe& probe, Vec3& c) {
  // Push out of every overlapped solid along the shortest way on the ground plane; a few
  // passes settle corners, and moving into a wall this way slides along it.
  for (int pass = 0; pass < kPushPasses; pass++) {
    if (!PushOutPass(probe, c)) return 0.f;
  }
  float deepest = 0.f;
  ForEachSolidNear(probe, c, [&](const Bounds& b) {
    Vec2 push;
    if (PushOutOfBox(Vec2(c.x, c.z), probe.r, b, push)) {
      deepest = std::max(deepest, glm::length(push));
    }
  });
  return deepest;
}

void Physics::MoveSolid(Body& body, Collider& col, Vec3 delta) {
  Transform& tr = body.rb->transform();
  const Bounds& b = views_[col.index_].bounds;
  Vec3 start = b.center();
  float r = Radius(col.shape, col.bounds());
  if (col.shape == ColliderShape::Box) r = std::max(b.extents().x, b.extents().z);
  SolidProbe probe{col.index_, col.gameObject()->layer, r, b.min.y + delta.y, b.max.y + delta.y};
  Vec3 c = start + delta;
  Vec3 wanted = c;
  float left = PushOut(probe, c);
  // A corner can take more passes than there are: the little overlap left is pushed out on the
  // next step. Still deep in a solid after the passes, or pushed back farther than it is wide, the
  // body was driven from one solid into the next (enclosed, it would be flung across the field):
  // it stays where it stood instead, as does one deeper than that in a single solid.
  if (left > kDeepOverlap * r || glm::length(Vec2(c.x - wanted.x, c.z - wanted.z)) > 2.f * r) {
    return;
  }
  tr.SetPosition(c - (start - tr.position()));
}
