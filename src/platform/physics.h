// Physics on the ground plane: answers a few questions fast rather than simulating.
// Colliders (axis-aligned boxes and spheres) live in a uniform hashed grid over x/z; rigid bodies
// move by their velocity each fixed step. A solid body is blocked by solid colliders and slides
// along them, and one wedged among them stays put rather than being pushed through; a trigger body
// is swept along its path so that a fast one cannot pass through a collider between two steps, and
// its first touches are delivered as trigger contacts. Queries never allocate: the grid uses
// intrusive lists and callers own their result buffers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/object.h"

struct Bounds {
  Vec3 min{0.f};
  Vec3 max{0.f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
};

using LayerMask = uint32_t;
inline constexpr LayerMask LayerBit(int layer) { return 1u << layer; }
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

enum class ColliderShape : uint8_t { Box, Sphere };

// What a sync and an activation read of a collider (the flags, the grid slot, the shape) is in
// the cache line the component starts; the cells and the local box are in the next. What the
// queries read of it (its bounds, layer and shape) is copied, at each sync, into the physics' own
// table: a query then reads one array and not three lines of two objects for every collider it
// meets. Shape, trigger flag and the object's layer are set while the scene is built.
class Collider : public Component {
 public:
  // World-space bounds as of the last physics sync (queries sync first).
  const Bounds& bounds() const;
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  void Attach();  // called by AddComponent

 private:
  friend class Physics;

  bool enabled_ = true;
  bool in_grid_ = false;
  bool dirty_ = true;
  bool large_ = false;
  uint32_t index_ = 0;      // in Physics::colliders_
  uint8_t node_count_ = 0;  // grid nodes in use, one per cell

 public:
  ColliderShape shape = ColliderShape::Box;
  bool isTrigger = false;
  float radius = 0.5f;

 private:
  alignas(64) int cell_min_x_ = 0;  // the second cache line starts here
  int cell_min_z_ = 0, cell_max_x_ = -1, cell_max_z_ = -1;

 public:
  Vec3 center{0.f};  // local
  Vec3 size{1.f};    // local box size
};

class Rigidbody : public Component {
 public:
  Vec3 velocity{0.f};
  bool isKinematic = false;  // kinematic bodies are moved by their transform only
  void Attach();             // called by AddComponent
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

class Physics {
 public:
  static constexpr float kCellSize = 1.f;
  static constexpr int kMaxCellsPerCollider = 4;  // larger colliders are checked on every query
  static constexpr int kMaxTouches = 8;           // remembered overlaps per trigger body

  Physics();

  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const { return (collide_[a] >> b) & 1u; }

  // The nearest touch of a collider of `mask` within max_distance along dir (of any length); a
  // ray starting inside a collider touches it at distance 0. Equal distances go to the collider
  // registered first. `hit` is left alone on a miss.
  bool Raycast(Vec3 origin, Vec3 dir, float max_distance, LayerMask mask, RaycastHit& hit);
  // Fills `out` with the colliders of `mask` that touch the sphere; returns how many.
  int OverlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask);

  // One fixed step of body motion and trigger contacts.
  void Step(float dt);

  // Brings every moved collider's bounds and grid cells up to date (queries do it themselves).
  void SyncTransforms();

  // Engine-internal notifications.
  void OnTransformChanged(Collider* c);
  void OnActiveChanged(Collider* c);
  void Register(Collider* c);
  void Register(Rigidbody* b);
  // Reserves every buffer the steady state needs; call when the scene is built.
  void Reserve();
  int colliderCount() const { return static_cast<int>(colliders_.size()); }

 private:
  friend class Collider;

  // A collider as the queries see it, kept by index beside the others.
  struct View {
    Bounds bounds;
    uint32_t stamp = 0;  // dedupes colliders that sit in several cells
    uint8_t layer = 0;
    ColliderShape shape = ColliderShape::Box;
    bool trigger = false;
  };
  struct Node {
    uint32_t collider;
    uint32_t prev, next;  // within the bucket; the first node's prev is kHeadOf | its bucket
    uint32_t cell;        // CellKey of the node's cell: tells it from other cells of its bucket
  };
  struct Body {
    Rigidbody* rb;
    std::array<Collider*, kMaxTouches> touching{};
    int touch_count = 0;
  };
  struct Contact {
    Collider* trigger;
    Collider* other;
  };
  // A solid body on its way: what it is blocked by and how far it reaches.
  struct SolidProbe {
    uint32_t self;  // its collider's index
    int layer;
    float r;       // on the ground plane
    float y0, y1;  // its height span
  };

  void UpdateBounds(Collider* c);
  void Insert(Collider* c);
  void Remove(Collider* c);
  static uint32_t CellKey(int cx, int cz);
  uint32_t Bucket(int cx, int cz) const;
  bool Eligible(Collider* c) const;
  // The view of the collider at `index` the first time the current query meets it, else null.
  View* FirstVisit(uint32_t index);
  template <class F>
  void ForEachInCell(int cx, int cz, F&& f);
  // Only the colliders that lie in the cell itself, not the others of its bucket: for queries
  // whose answer does not depend on the order the colliders are met in.
  template <class F>
  void ForEachOwnInCell(int cx, int cz, F&& f);
  template <class F>
  void ForEachInGrid(F&& f);
  template <class F>
  void ForEachLarge(F&& f);
  // f(index, view) for every collider in the cells of the box min..max, once each, in the order
  // of the buckets' lists (the answers of OverlapSphere and of the solid bodies' push-outs depend
  // on it); with kOwnCells, cell by cell without the cells' bucket neighbours, for queries that do
  // not.
  template <bool kOwnCells = false, class F>
  void ForEachInRegion(Vec3 min, Vec3 max, F&& f);
  // Calls f(bounds) for each solid the probe at c could be blocked by.
  template <class F>
  void ForEachSolidNear(const SolidProbe& probe, Vec3 c, F&& f);
  // One pass pushing c out of every solid it overlaps; false when it overlapped none.
  bool PushOutPass(const SolidProbe& probe, Vec3& c);
  // Passes until c is clear, at most kPushPasses; returns how deep it still is in a solid.
  float PushOut(const SolidProbe& probe, Vec3& c);
  void MoveSolid(Body& body, Collider& col, Vec3 delta);
  void MoveTrigger(Body& body, Collider& col, Vec3 delta);

  static constexpr int kPushPasses = 4;
  // Overlap left after the passes, as a share of the radius, past which a solid body is stuck.
  static constexpr float kDeepOverlap = 0.5f;
  static constexpr uint32_t kBuckets = 1u << 13;
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr uint32_t kHeadOf = 1u << 31;

  std::array<uint32_t, 32> collide_{};
  std::vector<Collider*> colliders_;
  std::vector<View> views_;  // by collider index
  std::vector<Body> bodies_;
  std::vector<uint32_t> heads_;  // per bucket: first node
  std::vector<Node> nodes_;      // kMaxCellsPerCollider per collider
  std::vector<uint32_t> large_;  // indices of colliders too big for the grid
  std::vector<Collider*> dirty_;
  std::vector<Contact> contacts_;
  uint32_t stamp_ = 0;
};
