#include "platform/object.h"

#include <algorithm>

#include "platform/physics.h"
#include "platform/scene.h"

// --- Transform -------------------------------------------------------------------------------

Transform* Transform::GetChild(int i) const {
  Transform* t = first_child_;
  for (; i > 0 && t; i--) t = t->next_sibling_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  int i = 0;
  for (Transform* t = parent_->first_child_; t != this; t = t->next_sibling_) i++;
  return i;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  Transform* p = parent_;
  Unlink();
  p->InsertChild(this, std::clamp(index, 0, p->child_count_));
}

void Transform::Unlink() {
  Transform* before = nullptr;
  Transform** link = &parent_->first_child_;
  for (; *link != this; link = &(*link)->next_sibling_) before = *link;
  *link = next_sibling_;
  if (parent_->last_child_ == this) parent_->last_child_ = before;
  next_sibling_ = nullptr;
  parent_->child_count_--;
  parent_ = nullptr;
}

void Transform::InsertChild(Transform* child, int index) {
  Transform* before = index >= child_count_ ? last_child_ : nullptr;
  if (index < child_count_ && index > 0) before = GetChild(index - 1);
  Transform*& link = before ? before->next_sibling_ : first_child_;
  child->next_sibling_ = link;
  link = child;
  if (before == last_child_) last_child_ = child;
  child->parent_ = this;
  child_count_++;
}

// Setting a transform to what it already holds moves nothing, and the cached world matrices
// below it stay right.
void Transform::SetLocalPosition(Vec3 p) {
  if (p == local_position_) return;
  local_position_ = p;
  Invalidate();
}

void Transform::SetLocalRotation(Quat q) {
  q = glm::normalize(q);
  if (q == local_rotation_) return;
  local_rotation_ = q;
  Invalidate();
}

void Transform::SetLocalScale(Vec3 s) {
  if (s == local_scale_) return;
  local_scale_ = s;
  Invalidate();
}

void Transform::Invalidate() {
  // A dirty transform's descendants are dirty too, so the walk stops at the first dirty one,
  // and it visits the children only while some of them are clean.
  if (dirty_) return;
  dirty_ = true;
  if (parent_) parent_->clean_children_--;
  if (Collider* c = owner_->collider()) owner_->scene().physics().OnTransformChanged(c);
  for (Transform* child = first_child_; child && clean_children_ > 0; child = child->next_sibling_)
    child->Invalidate();
}

const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    // Translation * rotation * scale, written out: the same numbers as multiplying the three
    // matrices, without the two products' multiplications by zero. Most objects (every ore and
    // column) are not turned, and the rotation's conversion would give the identity.
    Mat3 r =
        local_rotation_ == Quat(1.f, 0.f, 0.f, 0.f) ? Mat3(1.f) : glm::mat3_cast(local_rotation_);
    Mat4 local(Vec4(r[0] * local_scale_.x, 0.f), Vec4(r[1] * local_scale_.y, 0.f),
               Vec4(r[2] * local_scale_.z, 0.f), Vec4(local_position_, 1.f));
    world_ = parent_ ? parent_->LocalToWorld() * local : local;
    dirty_ = false;
    if (parent_) parent_->clean_children_++;
  }
  return world_;
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * local_scale_ : local_scale_;
}

void Transform::SetPosition(Vec3 world) {
  // Pools and mode roots sit at the origin: under a parent whose world is the identity the
  // inverse would give the position back unchanged.
  if (parent_ && parent_->LocalToWorld() != Mat4(1.f)) {
    Mat4 inv = glm::inverse(parent_->LocalToWorld());
    SetLocalPosition(Vec3(inv * Vec4(world, 1.f)));
  } else {
    SetLocalPosition(world);
  }
}

void Transform::SetRotation(Quat world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::LookAt(Vec3 world_target) {
  Vec3 dir = world_target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(math::LookRotation(dir));
}

// --- Component -------------------------------------------------------------------------------

void Component::CancelRoutine(RoutineHandle& handle) { scene_->Cancel(handle); }

void Component::CancelAllRoutines() {
  if (live_routines_ > 0) scene_->CancelAll(this);
}

// --- GameObject ------------------------------------------------------------------------------

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  GameObject* p = parent();
  PropagateActive(p ? p->activeInHierarchy() : true);
}

void GameObject::PropagateActive(bool parent_active) {
  bool now = parent_active && active_self_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  if (now && pending_starts_ > 0) scene_->NoteActivation(this);
  if (enable_hooks_ > 0 || live_routines_ > 0) VisitComponents(now);
  if (collider_) scene_->physics().OnActiveChanged(collider_);
  for (Transform* child : transform_.children()) child->owner_->PropagateActive(now);
}

void GameObject::VisitComponents(bool now_active) {
  for (const auto& c : components_) {
    if (now_active) {
      if (c->hooks_->on_enable) c->hooks_->on_enable(c.get());
    } else {
      c->CancelAllRoutines();
      if (c->hooks_->on_disable) c->hooks_->on_disable(c.get());
    }
  }
}

void GameObject::SetParent(GameObject* new_parent) {
  Transform* np = new_parent ? &new_parent->transform_ : nullptr;
  if (transform_.parent_ == np) return;
  transform_.Invalidate();  // its world follows the new parent
  if (transform_.parent_) {
    transform_.Unlink();
  } else {
    scene_->DetachRoot(this);
  }
  if (np) {
    np->InsertChild(&transform_, np->child_count_);
  } else {
    scene_->AttachRoot(this);
  }
  PropagateActive(new_parent ? new_parent->activeInHierarchy() : true);
}

std::string GameObject::Path() const {
  GameObject* p = parent();
  return p ? p->Path() + "/" + name : name;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (Transform* child : cur->transform_.children()) {
      if (child->gameObject()->name == part) {
        next = child->gameObject();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}
