#include "platform/scene.h"

#include <algorithm>

Scene::Scene() : audio_(std::make_unique<RecordingAudio>()) {}

Scene::~Scene() {
  // Components may hold routines; drop them before the objects go.
  routines_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.emplace_back(arena_.New<GameObject>(this, std::move(name)));
  GameObject& o = *objects_.back();
  roots_.push_back(&o);
  if (parent) o.SetParent(parent);
  return o;
}

void Scene::DetachRoot(GameObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

void Scene::FinishBuild() {
  for (const Hook& h : awake_) h.fn(h.component);
  awake_.clear();
  awake_.shrink_to_fit();
  physics_.Reserve();
  routines_.reserve(2048);
  free_routines_.reserve(2048);
  block_due_.reserve(2048 / kRoutineBlock);
  built_ = true;
}

GameObject* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view root = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name != root) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::EnsureStarted(Component* c) {
  if (c->started_ || !c->hooks_->start) return;
  c->started_ = true;
  c->object_->pending_starts_--;
  c->hooks_->start(c);
}

void Scene::RunStarts() {
  // Start runs once, before the first update in which the component is active. A Start may
  // activate other objects, so passes repeat until none starts anything new; each pass starts
  // components in their order of creation, as one walk over all of them would: those a start
  // activates join its pass when made after it, the next pass when made before.
  auto later = [](const Component* a, const Component* b) { return a->start_seq_ > b->start_seq_; };
  while (!activated_.empty() || !next_pass_.empty()) {
    this_pass_.swap(next_pass_);
    next_pass_.clear();
    TakeActivated(-1);
    std::make_heap(this_pass_.begin(), this_pass_.end(), later);
    while (!this_pass_.empty()) {
      std::pop_heap(this_pass_.begin(), this_pass_.end(), later);
      Component* c = this_pass_.back();
      this_pass_.pop_back();
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      EnsureStarted(c);
      const size_t before = this_pass_.size();
      TakeActivated(c->start_seq_);
      for (size_t i = before; i < this_pass_.size(); i++)
        std::push_heap(this_pass_.begin(), this_pass_.begin() + ptrdiff_t(i) + 1, later);
    }
  }
}

void Scene::TakeActivated(int64_t after) {
  for (GameObject* o : activated_) {
    for (const auto& c : o->components_) {
      if (c->started_ || !c->hooks_->start) continue;
      (int64_t(c->start_seq_) > after ? this_pass_ : next_pass_).push_back(c.get());
    }
  }
  activated_.clear();
}

void Scene::RunHooks(const std::vector<Hook>& hooks) {
  for (size_t i = 0; i < hooks.size(); i++) {
    const Hook& h = hooks[i];
    if (!h.component->isActiveAndEnabled()) continue;
    EnsureStarted(h.component);  // activated since this frame's starts ran
    h.fn(h.component);
  }
}

void Scene::FixedStep() {
  time_.fixedStepCount++;
  RunHooks(fixed_);
  physics_.Step(time_.fixedDeltaTime);
}

void Scene::Frame(float real_dt) {
  if (real_dt < 0.f) real_dt = 0.f;
  time_.frameCount++;
  time_.unscaledDeltaTime = real_dt;
  time_.deltaTime = real_dt * time_.timeScale;
  time_.time += time_.deltaTime;

  RunStarts();
  accumulator_ += time_.deltaTime;
  int steps = 0;
  while (accumulator_ >= time_.fixedDeltaTime && steps < Time::kMaxFixedStepsPerFrame) {
    FixedStep();
    accumulator_ -= time_.fixedDeltaTime;
    steps++;
  }
  // After a stall the backlog is dropped rather than caught up over later frames.
  if (accumulator_ >= time_.fixedDeltaTime) accumulator_ = 0.0;

  RunHooks(update_);
  RunRoutines();
  RunHooks(late_);
  input_.backPressed = false;  // a press counts for one frame; the screen size stays
}

RoutineHandle Scene::Schedule(Component* owner, double delay_seconds, int delay_frames,
                              float repeat_interval, RoutineFn fn) {
  // An inactive component cannot start a routine, as its object's routines end on deactivation.
  if (!owner->isActiveAndEnabled()) return {};
  uint32_t slot;
  if (!free_routines_.empty()) {
    slot = free_routines_.back();
    free_routines_.pop_back();
  } else {
    slot = uint32_t(routines_.size());
    routines_.emplace_back();
    if (slot / kRoutineBlock == block_due_.size()) block_due_.push_back(kNever);
  }
  Routine& r = routines_[slot];
  owner->last_routine_slot_ = slot;
  r.owner = owner;
  r.fn = std::move(fn);
  r.due_time = time_.time + delay_seconds;
  double& block_due = block_due_[slot / kRoutineBlock];
  block_due = std::min(block_due, r.due_time);
  r.due_frame = time_.frameCount + uint64_t(delay_frames);
  r.repeat_interval = repeat_interval;
  r.seq = next_seq_++;
  r.live = true;
  owner->live_routines_++;
  owner->object_->live_routines_++;
  live_routines_++;
  return {slot, r.generation};
}

void Scene::Cancel(RoutineHandle& handle) {
  if (handle.valid() && handle.slot < routines_.size()) {
    Routine& r = routines_[handle.slot];
    if (r.live && r.generation == handle.generation) {
      r.live = false;
      r.generation++;
      r.fn = nullptr;
      r.owner->live_routines_--;
      r.owner->object_->live_routines_--;
      live_routines_--;
      free_routines_.push_back(handle.slot);
    }
  }
  handle = {};
}

void Scene::CancelAll(Component* owner) {
  // A component with one routine (a bullet's flight, an effect's end) usually has it in the slot
  // it last scheduled into: no search through every slot.
  uint32_t hint = owner->last_routine_slot_;
  if (owner->live_routines_ == 1 && hint < routines_.size() && routines_[hint].live &&
      routines_[hint].owner == owner) {
    RoutineHandle h{hint, routines_[hint].generation};
    Cancel(h);
    return;
  }
  for (uint32_t i = 0; i < routines_.size() && owner->live_routines_ > 0; i++) {
    if (routines_[i].live && routines_[i].owner == owner) {
      RoutineHandle h{i, routines_[i].generation};
      Cancel(h);
    }
  }
}

void Scene::RunRoutines() {
  // Routines scheduled while this pass runs wait for the next frame's pass. A block of slots none
  // of whose routines is due yet is passed over whole.
  uint64_t pass_seq = next_seq_;
  for (uint32_t block = 0; block < block_due_.size(); block++) {
    if (block_due_[block] > time_.time) continue;
    block_due_[block] = kNever;
    for (uint32_t i = block * kRoutineBlock;
         i < std::min<size_t>((block + 1) * kRoutineBlock, routines_.size()); i++) {
      RunIfDue(i, pass_seq);
      const Routine& r = routines_[i];
      if (r.live) block_due_[block] = std::min(block_due_[block], r.due_time);
    }
  }
}

void Scene::RunIfDue(uint32_t i, uint64_t pass_seq) {
  Routine& r = routines_[i];
  if (!r.live || r.seq >= pass_seq) return;
  if (r.due_frame > time_.frameCount || r.due_time > time_.time) return;
  if (r.repeat_interval > 0.f) {
    r.due_time += r.repeat_interval;
    if (r.due_time <= time_.time) r.due_time = time_.time + r.repeat_interval;
    // Move it out while it runs: the routine may cancel itself, which clears the slot.
    RoutineFn fn = std::move(r.fn);
    uint32_t generation = r.generation;
    fn();
    Routine& again = routines_[i];  // the vector may have grown meanwhile
    if (again.live && again.generation == generation) again.fn = std::move(fn);
  } else {
    RoutineFn fn = std::move(r.fn);
    RoutineHandle h{i, r.generation};
    Cancel(h);
    fn();
  }
}
