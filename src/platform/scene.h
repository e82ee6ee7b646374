// The one game scene and its loop. One frame:
//   (1) starts of newly active components;
//   (2) as many fixed steps of 0.02 s as the accumulated time calls for, capped so that a stall
//       cannot spiral: every active component's FixedUpdate in scene order, then rigid bodies
//       move, then trigger contacts are delivered;
//   (3) Update of every active component;
//   (4) timed routines that are due;
//   (5) LateUpdate ("after the frame's other updates").
// The client draws after the frame. Everything runs on one thread.
#pragma once

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/inline_function.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

// The work of a timed routine; a capture of up to 32 bytes (a few pointers and numbers).
using RoutineFn = InlineFunction<32>;

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  // A slow frame (a phone at a few frames a second) is caught up in full up to a third of a
  // second, so the game's clocks keep to the real one; a longer stall (a dragged window, a
  // breakpoint) counts as that much and its rest is dropped. Hosts clamp their frame times here.
  static constexpr float kMaxFrameDelta = 1.f / 3.f;
  static constexpr int kMaxFixedStepsPerFrame = 17;  // kMaxFrameDelta in fixed steps, rounded up
  static_assert(kMaxFixedStepsPerFrame * kFixedDeltaTime >= kMaxFrameDelta);

  float deltaTime = 0.f;          // scaled duration of the current frame
  float unscaledDeltaTime = 0.f;  // real duration of the current frame
  float fixedDeltaTime = kFixedDeltaTime;
  float timeScale = 1.f;
  double time = 0.0;  // scaled seconds since the scene started
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
};

// Input that is not a pointer on a widget: the host sets it before a frame, the frame clears it.
struct InputState {
  bool backPressed = false;         // the platform's back button (Escape on desktop), this frame
  Vec2 screenSize{1080.f, 1920.f};  // pixels; the client reports its window's before each frame
};

// What a game keeps beside its scene: its managers, directories and settings. The game defines
// it; the scene only carries it, so that each component reaches its own game's and two games in
// one process never share anything.
class SceneContext {
 public:
  virtual ~SceneContext() = default;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- building -------------------------------------------------------------------------------
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Runs every component's Awake in creation order, then marks the scene built. Call once.
  void FinishBuild();
  bool built() const { return built_; }

  // --- running --------------------------------------------------------------------------------
  void Frame(float real_dt);
  const Time& time() const { return time_; }
  Time& time() { return time_; }

  GameObject* Find(std::string_view path) const;
  const std::vector<ArenaPtr<GameObject>>& objects() const { return objects_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

  Physics& physics() { return physics_; }
  EngineRandom& random() { return random_; }
  TextureRegistry& textures() { return textures_; }
  InputState& input() { return input_; }
  AudioBackend& audio() { return *audio_; }
  void SetAudioBackend(std::unique_ptr<AudioBackend> backend) { audio_ = std::move(backend); }

  // The game's own state, set before the scene is built.
  SceneContext& context() const { return *context_; }
  void SetContext(SceneContext* context) { context_ = context; }

  // Set by the host to quit the application (the exit button of the game).
  bool quitRequested() const { return quit_requested_; }
  void RequestQuit() { quit_requested_ = true; }

  // --- engine internals used by Component / GameObject -------------------------------------
  struct Hook {
    Component* component;
    void (*fn)(Component*);
  };
  template <class T>
  void RegisterHooks(T* c);
  RoutineHandle Schedule(Component* owner, double delay_seconds, int delay_frames,
                         float repeat_interval, RoutineFn fn);
  void Cancel(RoutineHandle& handle);
  void CancelAll(Component* owner);
  int liveRoutineCount() const { return live_routines_; }
  void AttachRoot(GameObject* o) { roots_.push_back(o); }
  Arena& arena() { return arena_; }
  void DetachRoot(GameObject* o);

 private:
  // What a pass reads of every slot comes first, so that a slot it skips costs one cache line.
  struct Routine {
    bool live = false;
    uint32_t generation = 0;
    uint64_t seq = 0;  // scheduling order; a pass runs only routines older than itself
    uint64_t due_frame = 0;
    double due_time = 0.0;
    Component* owner = nullptr;
    float repeat_interval = 0.f;  // > 0: repeating
    RoutineFn fn;
  };

  friend class GameObject;
  void RunStarts();
  // An object with components still waiting for their start became active (or gained one while
  // active): they may be due it.
  void NoteActivation(GameObject* o) { activated_.push_back(o); }
  // Moves the waiting components of the objects activated so far into this pass (those after
  // `after` in creation order; -1: all) or the next.
  void TakeActivated(int64_t after);
  static void EnsureStarted(Component* c);
  void FixedStep();
  void RunHooks(const std::vector<Hook>& hooks);
  void RunRoutines();
  void RunIfDue(uint32_t slot, uint64_t pass_seq);

  // Objects and components are made in the arena, which therefore outlives them.
  Arena arena_;
  std::vector<ArenaPtr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Hook> awake_, fixed_, update_, late_;
  std::vector<Routine> routines_;
  std::vector<uint32_t> free_routines_;
  // Per block of slots, a time before which none of its routines is due: the least due time of
  // its live routines as of the last pass over it, lowered by every routine scheduled into it
  // since (one that ends leaves it low, which only costs a look).
  static constexpr uint32_t kRoutineBlock = 16;
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  std::vector<double> block_due_;
  int live_routines_ = 0;
  uint64_t next_seq_ = 0;
  Time time_;
  double accumulator_ = 0.0;
  bool built_ = false;
  // The starts' pass looks only at the components of objects activated since the last pass
  // (most components waiting for a start belong to objects that stay inactive for long: pooled
  // effects, closed popups), so a frame that activates nothing looks at none.
  uint32_t next_start_seq_ = 0;
  std::vector<GameObject*> activated_;
  std::vector<Component*> this_pass_, next_pass_;
  bool quit_requested_ = false;
  SceneContext* context_ = nullptr;
  Physics physics_;
  EngineRandom random_;
  TextureRegistry textures_;
  InputState input_;
  std::unique_ptr<AudioBackend> audio_;
};

// ------------------------------------------------------------------------------------------------
// Template implementations.

template <class T>
constexpr ComponentHooks HooksOf() {
  ComponentHooks h;
  if constexpr (requires(T & t) { t.Start(); })
    h.start = [](Component* p) { static_cast<T*>(p)->Start(); };
  if constexpr (requires(T & t) { t.OnEnable(); })
    h.on_enable = [](Component* p) { static_cast<T*>(p)->OnEnable(); };
  if constexpr (requires(T & t) { t.OnDisable(); })
    h.on_disable = [](Component* p) { static_cast<T*>(p)->OnDisable(); };
  if constexpr (requires(T & t, Collider & other) { t.OnTriggerEnter(other); })
    h.on_trigger = [](Component* p, Collider& o) { static_cast<T*>(p)->OnTriggerEnter(o); };
  return h;
}

template <class T>
inline constexpr ComponentHooks kHooksOf = HooksOf<T>();

// Each type has its own hook table, so the table's address names the type.
template <class T>
bool Component::Is() const {
  return hooks_ == &kHooksOf<T>;
}

template <class T>
void Scene::RegisterHooks(T* c) {
  auto add = [c](std::vector<Hook>& list, void (*fn)(Component*)) { list.push_back({c, fn}); };
  if constexpr (requires(T & t) { t.Awake(); })
    add(awake_, [](Component* p) { static_cast<T*>(p)->Awake(); });
  Component* base = c;
  base->hooks_ = &kHooksOf<T>;
  if (base->hooks_->start) base->start_seq_ = next_start_seq_++;
  if constexpr (requires(T & t) { t.FixedUpdate(); })
    add(fixed_, [](Component* p) { static_cast<T*>(p)->FixedUpdate(); });
  if constexpr (requires(T & t) { t.Update(); })
    add(update_, [](Component* p) { static_cast<T*>(p)->Update(); });
  if constexpr (requires(T & t) { t.LateUpdate(); })
    add(late_, [](Component* p) { static_cast<T*>(p)->LateUpdate(); });
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::derived_from<T, Component>);
  T* c = scene_->arena().New<T>(std::forward<Args>(args)...);
  Component* base = c;
  base->object_ = this;
  base->scene_ = scene_;
  components_.emplace_back(c);
  if constexpr (requires { c->Attach(); }) c->Attach();
  scene_->RegisterHooks(c);
  if (base->hooks_->on_enable || base->hooks_->on_disable) enable_hooks_++;
  if (base->hooks_->start) {
    pending_starts_++;
    if (active_in_hierarchy_) scene_->NoteActivation(this);
  }
  return *c;
}

template <class F>
RoutineHandle Component::Invoke(float seconds, F&& fn) {
  return scene_->Schedule(this, seconds, 0, 0.f, RoutineFn(std::forward<F>(fn)));
}

template <class F>
RoutineHandle Component::InvokeNextFrame(F&& fn) {
  return scene_->Schedule(this, 0.0, 1, 0.f, RoutineFn(std::forward<F>(fn)));
}

template <class F>
RoutineHandle Component::InvokeRepeating(float first_delay, float interval, F&& fn) {
  return scene_->Schedule(this, first_delay, 0, interval > 0.f ? interval : 1e-6f,
                          RoutineFn(std::forward<F>(fn)));
}
