// Scene objects: a name, an active flag, a transform in a hierarchy, a tag, a layer and
// components. Objects are created only while the scene is built; pools reuse them afterwards.
//
// Components are plain classes derived from Component. A component takes part in a hook simply
// by declaring the method (Awake, Start, OnEnable, OnDisable, FixedUpdate, Update, LateUpdate,
// OnTriggerEnter); AddComponent detects which ones exist, so components without per-step work
// cost nothing per step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arena.h"
#include "platform/math.h"

class GameObject;
class Scene;
class Collider;
class Component;

class Transform {
 public:
  // The direct children in order, for range-for; a list through the children themselves, so
  // walking a hierarchy reads only the objects in it.
  class Children {
   public:
    class Iterator {
     public:
      explicit Iterator(Transform* t) : t_(t) {}
      Transform* operator*() const { return t_; }
      Iterator& operator++() {
        t_ = t_->next_sibling_;
        return *this;
      }
      bool operator==(const Iterator&) const = default;

     private:
      Transform* t_;
    };
    explicit Children(Transform* first) : first_(first) {}
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }

   private:
    Transform* first_;
  };

  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  Children children() const { return Children(first_child_); }
  int childCount() const { return child_count_; }
  Transform* GetChild(int i) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

  Vec3 localPosition() const { return local_position_; }
  Quat localRotation() const { return local_rotation_; }
  Vec3 localScale() const { return local_scale_; }
  Vec3 localEulerAngles() const { return math::ToEuler(local_rotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(math::Euler(deg)); }
  void SetLocalScale(Vec3 s);

  // World-space queries; the world matrix is cached until this transform or an ancestor moves.
  const Mat4& LocalToWorld() const;
  Vec3 position() const { return Vec3(LocalToWorld()[3]); }
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 forward() const { return math::Forward(rotation()); }
  Vec3 right() const { return math::Right(rotation()); }
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void LookAt(Vec3 world_target);
  Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1.f)); }

 private:
  friend class GameObject;
  void Invalidate();
  void Unlink();  // from its parent's children
  void InsertChild(Transform* child, int index);

  // What moving and activating read of every object comes first (see GameObject).
  GameObject* owner_;
  Transform* parent_ = nullptr;
  Transform* first_child_ = nullptr;
  Transform* next_sibling_ = nullptr;
  mutable bool dirty_ = true;
  mutable int clean_children_ = 0;
  Transform* last_child_ = nullptr;  // appending is what building does most
  int child_count_ = 0;
  Vec3 local_position_{0.f};
  Quat local_rotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 local_scale_{1.f};
  mutable Mat4 world_{1.f};
};

// Identifies a scheduled routine so that its owner can cancel it; stale handles are harmless.
struct RoutineHandle {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool valid() const { return slot != UINT32_MAX; }
};

// The hooks a component type declares, one table per type; null where it declares none.
struct ComponentHooks {
  void (*start)(Component*) = nullptr;
  void (*on_enable)(Component*) = nullptr;
  void (*on_disable)(Component*) = nullptr;
  void (*on_trigger)(Component*, Collider&) = nullptr;
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return object_; }
  Transform& transform() const;
  Scene& scene() const { return *scene_; }
  bool isActiveAndEnabled() const;
  // Whether this is a T itself (not a class derived from it): a cheap dynamic_cast for scans
  // over every component of a scene.
  template <class T>
  bool Is() const;

  // Timed routines run after the frame's updates. They belong to this component and end when
  // its object goes inactive, so a pooled object taken over never runs its previous life's work.
  template <class F>
  RoutineHandle Invoke(float seconds, F&& fn);
  template <class F>
  RoutineHandle InvokeNextFrame(F&& fn);
  template <class F>
  RoutineHandle InvokeRepeating(float first_delay, float interval, F&& fn);
  void CancelRoutine(RoutineHandle& handle);
  void CancelAllRoutines();
  int liveRoutines() const { return live_routines_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Physics;
  static constexpr ComponentHooks kNoHooks{};
  GameObject* object_ = nullptr;
  Scene* scene_ = nullptr;
  const ComponentHooks* hooks_ = &kNoHooks;
  int live_routines_ = 0;
  uint32_t last_routine_slot_ = UINT32_MAX;
  uint32_t start_seq_ = 0;  // creation order among the components with a start hook
  bool started_ = false;
};

// Objects start on a cache line, and the fields that activation, moves and physics read of
// every object of a hierarchy (the active flags, the hook and routine counts, the layer, the
// collider, the hierarchy links and the dirty flag) share that first line: a pass over the ores of
// a chunk reads one line of each ore and of each column.
class alignas(64) GameObject {
 public:
  GameObject(Scene* scene, std::string name)
      : scene_(scene), transform_(this), name(std::move(name)) {}
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const {
    return transform_.parent_ ? transform_.parent_->gameObject() : nullptr;
  }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  // Build time only: components are never added while the game runs.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;
  const std::vector<ArenaPtr<Component>>& components() const { return components_; }

  void SetParent(GameObject* parent);
  // Path from the root, object names joined by '/'.
  std::string Path() const;
  GameObject* Find(std::string_view relative_path) const;

  Collider* collider() const { return collider_; }

 private:
  friend class Scene;
  friend class Collider;
  void PropagateActive(bool parent_active);
  void VisitComponents(bool now_active);  // enable hooks, or routines ended and disable hooks

  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  // Activation visits the components only when one of them has something to do: an enable or
  // disable hook, or routines to end. Most pooled objects (ores, their columns) have neither.
  uint16_t enable_hooks_ = 0;
  // Components with a Start still to run: the scene looks at them only after their object
  // became active.
  uint16_t pending_starts_ = 0;
  int live_routines_ = 0;

 public:
  int layer = 0;

 private:
  Collider* collider_ = nullptr;
  Scene* scene_;
  Transform transform_;

 public:
  std::string name;
  std::string tag;

 private:
  std::vector<ArenaPtr<Component>> components_;
};

// Asked of every component every frame: inline.
inline Transform& Component::transform() const { return object_->transform(); }
inline bool Component::isActiveAndEnabled() const { return object_->activeInHierarchy(); }

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>()) return t;
  }
  return nullptr;
}
