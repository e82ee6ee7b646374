// The loop and object model: hook order, activation of hierarchies, routines owned by their
// objects, and the fixed-step accumulator with its cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene.h"

namespace {

// Points at the running fixture's log between SetUp and TearDown and is null otherwise. Probe::Log
// dereferences it without a check, so a Probe's hooks may run only inside that window.
std::vector<std::string>* g_log = nullptr;

// Writes "id.hook" for each hook it receives. All probes share one log, so comparing the whole
// vector checks the order across objects and also that no unexpected hook ran.
struct Probe : Component {
  std::string id;
  explicit Probe(std::string name) : id(std::move(name)) {}
  void Log(const char* what) { g_log->push_back(id + "." + what); }
  void Awake() { Log("awake"); }
  void Start() { Log("start"); }
  void OnEnable() { Log("enable"); }
  void OnDisable() { Log("disable"); }
  void FixedUpdate() { Log("fixed"); }
  void Update() { Log("update"); }
  void LateUpdate() { Log("late"); }
};

// Has no activation hooks, unlike Probe, so the routine tests can use it to show that cleanup on
// deactivation does not depend on OnDisable being present.
struct Counter : Component {
  int fixed = 0;
  void FixedUpdate() { fixed++; }
};

// A fresh scene and log for each test. The scene is declared after the log and so is destroyed
// before it.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  Scene scene;
};

TEST_F(SceneTest, HooksRunInDocumentedOrder) {
  GameObject& a = scene.CreateObject("a");
  a.AddComponent<Probe>("a");
  GameObject& b = scene.CreateObject("b");
  b.AddComponent<Probe>("b");
  scene.FinishBuild();
  // The exact match also shows two absences: FinishBuild runs no Start, and an object active from
  // the beginning gets no OnEnable.
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "b.awake"}));
  log.clear();
  scene.Frame(0.02f);  // exactly one fixed step
  // Each phase finishes for both objects before the next phase begins, and the pending starts come
  // ahead of the first fixed step.
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update",
                                           "b.update", "a.late", "b.late"}));
}

TEST_F(SceneTest, StartWaitsUntilFirstActiveFrame) {
  GameObject& a = scene.CreateObject("a");
  a.AddComponent<Probe>("a");
  a.SetActive(false);
  scene.FinishBuild();
  // A frame passes while the object is inactive. Its Start must stay pending through this frame
  // instead of being used up or lost.
  scene.Frame(0.f);
  log.clear();
  a.SetActive(true);
  // A frame of zero length still runs starts, updates and late updates but adds no time for a
  // fixed step, so "fixed" is missing from the expected list.
  scene.Frame(0.f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.enable", "a.start", "a.update", "a.late"}));
  log.clear();
  a.SetActive(false);
  a.SetActive(true);
  scene.Frame(0.f);
  // Switching off and on again repeats the enable hook but not Start, which runs once in a
  // component's life.
  EXPECT_EQ(log, (std::vector<std::string>{"a.disable", "a.enable", "a.update", "a.late"}));
}

// Starts run in the order the components were made, whatever order their objects were
// activated in; one activated and deactivated again before the frame waits for its next
// activation.
TEST_F(SceneTest, StartsRunInTheOrderOfCreation) {
  GameObject& w = scene.CreateObject("w");
  w.AddComponent<Probe>("w");
  GameObject& y = scene.CreateObject("y");
  y.AddComponent<Probe>("y");
  GameObject& parent = scene.CreateObject("parent");
  GameObject& z = scene.CreateObject("z", &parent);
  z.AddComponent<Probe>("z");
  // The parent is switched off, not z itself. z's own flag stays on, so activating the parent is
  // enough to enable z.
  for (GameObject* o : {&w, &y, &parent}) o->SetActive(false);
  scene.FinishBuild();
  scene.Frame(0.f);
  log.clear();
  parent.SetActive(true);
  y.SetActive(true);
  w.SetActive(true);
  w.SetActive(false);
  scene.Frame(0.f);
  // Enable hooks follow the order of the calls (z, y, w), while starts follow creation (y, z). w
  // logs its enable and disable at once but gets no start, because it is inactive by the time the
  // frame runs.
  EXPECT_EQ(log,
            (std::vector<std::string>{"z.enable", "y.enable", "w.enable", "w.disable", "y.start",
                                      "z.start", "y.update", "z.update", "y.late", "z.late"}));
  log.clear();
  w.SetActive(true);
  scene.Frame(0.f);
  // w's Start was still pending, so this activation brings it. Its update then comes ahead of y's
  // and z's because it was created first.
  EXPECT_EQ(log, (std::vector<std::string>{"w.enable", "w.start", "w.update", "y.update",
                                           "z.update", "w.late", "y.late", "z.late"}));
}

// A Start that activates objects: one made after it starts in the same pass, one made before it
// (under a parent) in a second pass, both before the frame's updates.
struct Activator : Probe {
  // Activated in this order from inside Start. The pointers are not owned and must stay valid
  // until Start has run.
  std::vector<GameObject*> targets;
  using Probe::Probe;
  // Logs before activating, so "x.start" appears ahead of the enable hooks that SetActive triggers
  // synchronously.
  void Start() {
    Log("start");
    for (GameObject* t : targets) t->SetActive(true);
  }
};

TEST_F(SceneTest, StartsReachObjectsThatAStartActivates) {
  GameObject& parent = scene.CreateObject("p");
  // Created before x, so the start pass has already gone by this component when x activates its
  // parent. Object l, created after x, is still ahead in that pass.
  scene.CreateObject("a", &parent).AddComponent<Probe>("a");
  GameObject& x = scene.CreateObject("x");
  auto& activator = x.AddComponent<Activator>("x");
  GameObject& later = scene.CreateObject("l");
  later.AddComponent<Probe>("l");
  activator.targets = {&parent, &later};
  parent.SetActive(false);
  later.SetActive(false);
  x.SetActive(false);
  scene.FinishBuild();
  scene.Frame(0.f);
  scene.Frame(0.f);
  log.clear();
  x.SetActive(true);
  scene.Frame(0.f);
  // x.start enables a and then l. The running pass goes on to l, and a second pass picks up a,
  // which gives l.start before a.start. The updates then return to creation order: a, x, l.
  EXPECT_EQ(log, (std::vector<std::string>{"x.enable", "x.start", "a.enable", "l.enable", "l.start",
                                           "a.start", "a.update", "x.update", "l.update", "a.late",
                                           "x.late", "l.late"}));
}

TEST_F(SceneTest, DeactivatingParentDisablesWholeHierarchyOnce) {
  GameObject& root = scene.CreateObject("root");
  GameObject& child = scene.CreateObject("child", &root);
  GameObject& grandchild = scene.CreateObject("grandchild", &child);
  child.AddComponent<Probe>("child");
  grandchild.AddComponent<Probe>("grand");
  grandchild.SetActive(false);
  scene.FinishBuild();
  log.clear();

  root.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"child.disable"}));  // grandchild was already off
  EXPECT_FALSE(child.activeInHierarchy());
  // activeSelf is the object's own switch and is untouched by the parent, while activeInHierarchy
  // also needs every ancestor to be on. Keeping the two apart lets the child come back with the
  // root.
  EXPECT_TRUE(child.activeSelf());
  log.clear();
  grandchild.SetActive(true);  // still under an inactive root
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(grandchild.activeInHierarchy());
  root.SetActive(true);
  // The switch set on grandchild under the inactive root takes effect now, and the enable hooks
  // run from parent to child.
  EXPECT_EQ(log, (std::vector<std::string>{"child.enable", "grand.enable"}));
  EXPECT_TRUE(grandchild.activeInHierarchy());
}

TEST_F(SceneTest, ChildrenKeepTheirOrderThroughSiblingMovesAndReparenting) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& other = scene.CreateObject("other");
  for (const char* name : {"a", "b", "c", "d"}) scene.CreateObject(name, &parent);
  auto names = [](const GameObject& o) {
    std::string s;
    for (const Transform* child : o.transform().children()) s += child->gameObject()->name;
    return s;
  };
  struct Move {
    const char* child;
    int sibling_index;       // >= 0: SetSiblingIndex
    // Read only when sibling_index is negative. A null parent then means moving the child to the
    // top level of the scene, as the row for "b" with -1 does.
    GameObject* new_parent;  // else: SetParent
    const char* parent_after;
    const char* other_after;
  };
  // Each row starts from the result of the row before. From "abcd", moving c to 0 gives "cabd";
  // moving a to 99 is clamped to the last place and gives "cbda". The row {"b", 1} asks for the
  // place b already has and must change nothing, and a child given a new parent is appended at its
  // end.
  const Move moves[] = {
      {"c", 0, nullptr, "cabd", ""},  {"a", 99, nullptr, "cbda", ""}, {"d", -1, &other, "cba", "d"},
      {"b", 1, nullptr, "cba", "d"},  {"a", -1, &other, "cb", "da"},  {"c", 1, nullptr, "bc", "da"},
      {"d", -1, &parent, "bcd", "a"}, {"b", -1, nullptr, "cd", "a"},  {"d", 0, nullptr, "dc", "a"},
  };
  for (const Move& m : moves) {
    // Earlier rows may have moved the child, so it is looked for under either parent and then at
    // the top level.
    GameObject* o = scene.Find(std::string("parent/") + m.child);
    if (!o) o = scene.Find(std::string("other/") + m.child);
    if (!o) o = scene.Find(m.child);
    ASSERT_NE(o, nullptr) << m.child;
    if (m.sibling_index >= 0) {
      o->transform().SetSiblingIndex(m.sibling_index);
    } else {
      o->SetParent(m.new_parent);
    }
    EXPECT_EQ(names(parent), m.parent_after) << "after moving " << m.child;
    EXPECT_EQ(names(other), m.other_after) << "after moving " << m.child;
    // Both parents are checked after each move, since reparenting shifts the siblings left behind.
    // A stored index that was not updated would differ from the child's actual place.
    for (const GameObject* p : {&parent, &other}) {
      const Transform& t = p->transform();
      EXPECT_EQ(t.childCount(), int(names(*p).size()));
      for (int i = 0; i < t.childCount(); i++) EXPECT_EQ(t.GetChild(i)->GetSiblingIndex(), i);
    }
  }
  scene.CreateObject("e", &parent);  // appending after the moves
  EXPECT_EQ(names(parent), "dce");
}

TEST_F(SceneTest, FindsObjectsByPath) {
  GameObject& ui = scene.CreateObject("UI");
  GameObject& mine = scene.CreateObject("Mine", &ui);
  GameObject& gold = scene.CreateObject("Gold", &mine);
  scene.FinishBuild();
  EXPECT_EQ(scene.Find("UI/Mine/Gold"), &gold);
  EXPECT_EQ(gold.Path(), "UI/Mine/Gold");
  // A path that matches only in part gives null, not the deepest object reached.
  EXPECT_EQ(scene.Find("UI/Nope"), nullptr);
  EXPECT_EQ(scene.Find(""), nullptr);
}

TEST_F(SceneTest, RoutineEndsWhenItsObjectGoesInactive) {
  GameObject& o = scene.CreateObject("bullet");
  auto& c = o.AddComponent<Counter>();
  scene.FinishBuild();
  int fired = 0;
  c.Invoke(0.1f, [&] { fired++; });
  o.SetActive(false);
  o.SetActive(true);
  // A new life schedules its own routine; the old one must never run.
  c.Invoke(0.3f, [&] { fired += 10; });
  // At 0.2 s the first routine's 0.1 s has passed and the second's 0.3 s has not, so a first
  // routine that survived the deactivation would show here as 1.
  for (int i = 0; i < 10; i++) scene.Frame(0.02f);  // 0.2 s
  EXPECT_EQ(fired, 0);
  for (int i = 0; i < 10; i++) scene.Frame(0.02f);  // 0.4 s
  EXPECT_EQ(fired, 10);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(SceneTest, RoutinesEndWithAnAncestorWhetherOrNotTheirComponentHasHooks) {
  GameObject& root = scene.CreateObject("root");
  GameObject& plain = scene.CreateObject("plain", &root);
  GameObject& hooked = scene.CreateObject("hooked", &plain);
  auto& counter = plain.AddComponent<Counter>();
  auto& probe = hooked.AddComponent<Probe>("hooked");
  scene.FinishBuild();
  int fired = 0;
  counter.Invoke(0.f, [&] { fired++; });  // runs out in the first frame
  scene.Frame(0.02f);
  counter.Invoke(0.1f, [&] { fired += 10; });
  probe.Invoke(0.1f, [&] { fired += 100; });
  root.SetActive(false);
  root.SetActive(true);
  for (int i = 0; i < 10; i++) scene.Frame(0.02f);
  // The amounts are powers of ten so that the total names the culprit: 11 would mean the counter's
  // second routine survived, 101 the probe's. The 1 comes from the routine that ran before the
  // root went inactive.
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
  EXPECT_EQ(counter.liveRoutines() + probe.liveRoutines(), 0);
}

TEST_F(SceneTest, DeactivationEndsARoutineWhateverSlotsOthersTookSince) {
  GameObject& o = scene.CreateObject("o");
  GameObject& other = scene.CreateObject("other");
  auto& c = o.AddComponent<Counter>();
  auto& d = other.AddComponent<Counter>();
  scene.FinishBuild();
  int fired = 0;
  c.Invoke(0.5f, [&] { fired += 1; });  // the one left when o goes inactive
  c.Invoke(0.f, [&] { fired += 10; });  // runs out in the next frame, freeing its slot
  scene.Frame(0.02f);
  d.Invoke(0.5f, [&] { fired += 100; });  // takes that slot
  o.SetActive(false);
  for (int i = 0; i < 40; i++) scene.Frame(0.02f);
  // 110 is 10 from the routine that ran out plus 100 from the other object's. 111 would mean o's
  // waiting routine survived, and 10 that the deactivation ended the routine now in the reused
  // slot instead.
  EXPECT_EQ(fired, 110);
  EXPECT_EQ(c.liveRoutines(), 0);
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(SceneTest, RoutineTimingNextFrameDelayAndRepeat) {
  GameObject& o = scene.CreateObject("o");
  auto& c = o.AddComponent<Counter>();
  scene.FinishBuild();
  std::vector<uint64_t> next_frame, repeat;
  c.InvokeNextFrame([&] { next_frame.push_back(scene.time().frameCount); });
  RoutineHandle rep =
      c.InvokeRepeating(0.05f, 0.05f, [&] { repeat.push_back(scene.time().frameCount); });
  uint64_t scheduled_at = scene.time().frameCount;
  // 0.12 s in total: past the repeats at 0.05 and 0.10, short of the one at 0.15.
  for (int i = 0; i < 12; i++) scene.Frame(0.01f);
  EXPECT_EQ(next_frame, (std::vector<uint64_t>{scheduled_at + 1}));
  EXPECT_EQ(repeat.size(), 2u);  // at 0.05 and 0.10 s
  c.CancelRoutine(rep);
  // Runs on to 0.24 s, past the repeats that would have come at 0.15 and 0.20, so an unchanged
  // count proves the cancellation.
  for (int i = 0; i < 12; i++) scene.Frame(0.01f);
  EXPECT_EQ(repeat.size(), 2u);
  EXPECT_FALSE(rep.valid());
}

// Many routines over many slots, some scheduled from inside others and some cancelled by others,
// so that no slot or group of slots is ever passed over while something in it is due.
struct RoutineField {
  // What is expected of one routine and what happened to it. A negative ran means it has not run,
  // and a negative due means it was cancelled and must not run.
  struct Record {
    double due = 0.0;
    double ran = -1.0;  // scene time it ran at
  };
  Scene& scene;
  Counter& c;
  // Indices 0 to 119 are plain routines, 120 to 179 chaining ones, and 180 to 239 those the
  // chaining ones schedule. The size is fixed up front because callbacks write by index.
  std::vector<Record> records = std::vector<Record>(240);
  std::vector<RoutineHandle> handles = std::vector<RoutineHandle>(240);

  void Schedule(int k, float delay) {
    records[size_t(k)].due = scene.time().time + delay;
    // The callback keeps this pointer, so the field must stay in place for as long as its routines
    // can still run.
    RoutineField* f = this;
    handles[size_t(k)] =
        c.Invoke(delay, [f, k] { f->records[size_t(k)].ran = f->scene.time().time; });
  }
  // Schedules a later one and cancels an earlier one that is still waiting.
  void ScheduleChaining(int k, float delay) {
    records[size_t(k)].due = scene.time().time + delay;
    RoutineField* f = this;
    handles[size_t(k)] = c.Invoke(delay, [f, k] {
      f->records[size_t(k)].ran = f->scene.time().time;
      f->Schedule(k + 60, float(k % 7) * 0.017f);
      // Picks a plain routine: k = 120 gives 0 and k = 121 gives 11. As 11 and 120 share no
      // factor, the 60 chaining routines pick 60 different victims. One that has already run is
      // left alone.
      int victim = (k * 11) % 120;
      if (f->records[size_t(victim)].ran < 0.0) {
        f->c.CancelRoutine(f->handles[size_t(victim)]);
        f->records[size_t(victim)].due = -1.0;  // never to run
      }
    });
  }
};

TEST_F(SceneTest, EveryRoutineRunsInTheFirstFrameItIsDue) {
  GameObject& o = scene.CreateObject("o");
  auto& c = o.AddComponent<Counter>();
  scene.FinishBuild();
  constexpr float kFrame = 0.01f;
  RoutineField field{scene, c};
  // Multiplying and taking the remainder scatters the delays between 0 and 1.248 s, out of order
  // with the indices. They repeat after 97 steps, so k = 0 and k = 97 fall due together.
  for (int k = 0; k < 120; k++) field.Schedule(k, float((k * 37) % 97) * 0.013f);
  for (int k = 120; k < 180; k++) field.ScheduleChaining(k, float((k * 53) % 89) * 0.011f);
  int repeats = 0;
  c.InvokeRepeating(0.05f, 0.1f, [&repeats] { repeats++; });
  // 1.6 s, enough for the latest plain delay (1.248 s) and for the latest chaining delay (0.968 s)
  // plus its follow-up (at most 0.102 s).
  for (int f = 0; f < 160; f++) scene.Frame(kFrame);
  double now = scene.time().time;
  for (size_t k = 0; k < field.records.size(); k++) {
    const RoutineField::Record& r = field.records[k];
    if (r.due < 0.0) {
      EXPECT_LT(r.ran, 0.0) << k;
    } else if (r.due <= now - kFrame) {
      // This also catches a follow-up that was never scheduled: its record keeps due at 0 and ran
      // at -1 and fails here.
      EXPECT_GE(r.ran, r.due - 1e-9) << k;
      EXPECT_LT(r.ran, r.due + kFrame + 1e-9) << k;  // in the first frame at or after its time
    }
  }
  // The first run is at 0.05 s and then one every 0.1 s. At about 1.6 s that is int(15.5) + 1 =
  // 16. The small addend keeps a quotient just below a whole number from being cut down.
  EXPECT_EQ(repeats, int((now - 0.05) / 0.1 + 1e-6) + 1);
}

TEST_F(SceneTest, InactiveComponentCannotStartRoutine) {
  GameObject& o = scene.CreateObject("o");
  auto& c = o.AddComponent<Counter>();
  o.SetActive(false);
  scene.FinishBuild();
  // Even a zero delay is refused while the object is inactive: the handle comes back invalid and
  // nothing is left in the scene's count.
  RoutineHandle h = c.Invoke(0.f, [] {});
  EXPECT_FALSE(h.valid());
  EXPECT_EQ(scene.liveRoutineCount(), 0);
}

TEST_F(SceneTest, FixedStepAccumulatorAndCap) {
  GameObject& o = scene.CreateObject("o");
  auto& c = o.AddComponent<Counter>();
  scene.FinishBuild();
  struct Case {
    float frame_dt;
    int frames;
    int expected_steps;
  };
  // 60 fps yields 5 steps every 6 frames; a slow phone's frames (4 fps) are caught up in full,
  // so a minute of them is a minute of fixed steps; a stall is capped and its backlog dropped.
  for (Case k : {Case{1.f / 60.f, 60, 50}, Case{0.005f, 8, 2}, Case{0.25f, 240, 3000},
                 Case{Time::kMaxFrameDelta, 3, 50}, Case{1.0f, 1, Time::kMaxFixedStepsPerFrame},
                 Case{0.02f, 3, 3}}) {
    int before = c.fixed;
    for (int i = 0; i < k.frames; i++) scene.Frame(k.frame_dt);
    // The accumulator carries its remainder from one case into the next, so a case may gain or
    // lose one step.
    EXPECT_NEAR(c.fixed - before, k.expected_steps, 1) << k.frame_dt;
  }
  int before = c.fixed;
  scene.Frame(1.0f);  // stall
  // Had the stall's backlog been kept, this 1 ms frame would run more steps. The count must
  // therefore equal the cap exactly.
  scene.Frame(0.001f);
  EXPECT_EQ(c.fixed - before, Time::kMaxFixedStepsPerFrame);
}

TEST_F(SceneTest, TransformHierarchyWorldQueries) {
  GameObject& parent = scene.CreateObject("p");
  GameObject& child = scene.CreateObject("c", &parent);
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  child.transform().SetLocalPosition({0, 0, 1});
  Vec3 p = child.transform().position();
  // The parent's quarter turn about y takes the child's local +z to world +x, so the child is at
  // 10 + 1 = 11 on x and 0 on z.
  EXPECT_NEAR(p.x, 11.f, 1e-5f);
  EXPECT_NEAR(p.z, 0.f, 1e-5f);
  parent.transform().SetLocalPosition({0, 0, 0});  // cached world matrix must refresh
  EXPECT_NEAR(child.transform().position().x, 1.f, 1e-5f);
  child.transform().SetPosition({3, 0, 0});
  EXPECT_NEAR(child.transform().position().x, 3.f, 1e-5f);
  Vec3 e = child.transform().eulerAngles();
  // The child has no rotation of its own, so its world angle is the parent's.
  EXPECT_NEAR(e.y, 90.f, 1e-3f);
}

TEST_F(SceneTest, CachedWorldPositionsFollowEveryMoveOfAnAncestor) {
  // root -> a -> (b, c), c -> d, each one unit further along x than its parent, so that a world
  // position is the sum of the offsets on its path. Steps query some of them (caching their
  // worlds) and move others, in orders that leave clean and dirty children side by side.
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root);
  GameObject& b = scene.CreateObject("b", &a);
  GameObject& c = scene.CreateObject("c", &a);
  GameObject& d = scene.CreateObject("d", &c);
  GameObject* all[] = {&root, &a, &b, &c, &d};
  float offset[] = {1, 1, 1, 1, 1};
  GameObject* parent_of[] = {nullptr, &root, &a, &a, &c};
  for (int i = 0; i < 5; i++) all[i]->transform().SetLocalPosition({offset[i], 0, 0});
  // Adds up the current offsets along the parent chain on every call, so it shares no cache with
  // the transforms under test.
  auto expected = [&](int i) {
    float x = 0.f;
    for (GameObject* o = all[i]; o; o = o->parent()) {
      for (int k = 0; k < 5; k++) x += all[k] == o ? offset[k] : 0.f;
    }
    return x;
  };
  struct Step {
    int move;           // the object moved
    float to;           // its new offset
    const char* check;  // indices into all[] queried afterwards, which caches their worlds
  };
  // The first rows, traced: root at 5 puts d at 5 + 1 + 1 + 1 = 8. Then a at -2 puts b at 5 - 2 +
  // 1 = 4 while c and d stay unread. Then c at 7 puts c at 10 and d at 11, which fails if either
  // still holds the world from before a moved.
  const Step steps[] = {
      {0, 5.f, "4"},  {1, -2.f, "2"},    {3, 7.f, "34"}, {1, 3.f, "2"},
      {0, 0.f, "1"},  {3, 1.f, "4"},     {2, 9.f, ""},   {1, 4.f, "3"},
      {4, 2.f, "24"}, {0, 6.f, "01234"}, {2, 1.f, "2"},  {1, 8.f, "4"},
  };
  for (const Step& step : steps) {
    offset[step.move] = step.to;
    all[step.move]->transform().SetLocalPosition({step.to, 0, 0});
    for (const char* q = step.check; *q; q++) {
      int i = *q - '0';
      EXPECT_FLOAT_EQ(all[i]->transform().position().x, expected(i))
          << "object " << i << " after moving " << step.move;
    }
  }
  // Reads all five objects, including those the last steps moved without querying. The parents are
  // compared too, as the expected sums depend on them.
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(all[i]->parent(), parent_of[i]);
    EXPECT_FLOAT_EQ(all[i]->transform().position().x, expected(i)) << "object " << i;
  }
}

TEST_F(SceneTest, WorldMatrixIsTranslationRotationScaleUnderTheParents) {
  struct Pose {
    Vec3 position, euler, scale;
  };
  const Pose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{10, 0, -5}, {0, 90, 0}, {1, 1, 1}},
      {{0.25f, 0.5f, 9.75f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
      {{-3, 1, 2}, {30, -45, 10}, {2, 0.35f, -1}},
      {{1e4f, 0, -1e4f}, {0, 17, 0}, {0.09f, 0.26f, 0.09f}},
  };
  GameObject* parent = nullptr;
  Mat4 expected(1.f);
  for (const Pose& pose : poses) {
    GameObject& o = scene.CreateObject("o", parent);
    o.transform().SetLocalPosition(pose.position);
    o.transform().SetLocalEulerAngles(pose.euler);
    o.transform().SetLocalScale(pose.scale);
    // Scale applies first, then rotation, then translation. The rotation is read back from the
    // object, so this checks how the parts are combined, not the conversion from Euler angles.
    Mat4 local = glm::translate(Mat4(1.f), pose.position) *
                 glm::mat4_cast(o.transform().localRotation()) * glm::scale(Mat4(1.f), pose.scale);
    expected = expected * local;
    const Mat4& world = o.transform().LocalToWorld();
    for (int c = 0; c < 4; c++) {
      for (int r = 0; r < 4; r++)
        EXPECT_NEAR(world[c][r], expected[c][r], 1e-6f * (1.f + std::abs(expected[c][r])));
    }
    // Each pose is nested under the one before, so expected holds the product of all the local
    // matrices so far.
    parent = &o;
  }
}

TEST_F(SceneTest, WorldMatricesStayRightThroughAnySequenceOfChanges) {
  // A small hierarchy changed in an arbitrary order (positions alone, rotations, scales, parents
  // and children in turn) with some worlds read in between, each read checked against the
  // product of every local matrix on its path.
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root);
  GameObject& b = scene.CreateObject("b", &a);
  GameObject& c = scene.CreateObject("c", &b);
  GameObject& d = scene.CreateObject("d", &a);
  GameObject* all[] = {&root, &a, &b, &c, &d};
  auto expected = [](const GameObject& o) {
    Mat4 m(1.f);
    for (const GameObject* p = &o; p; p = p->parent()) {
      const Transform& t = p->transform();
      // Walking upwards, each ancestor's local matrix goes on the left of the product built so
      // far.
      m = glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
          glm::scale(Mat4(1.f), t.localScale()) * m;
    }
    return m;
  };
  // A fixed seed makes every run repeat the same sequence, so the step number in a failure message
  // can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator that wraps at 32 bits repeat after short periods, so they are
    // dropped before taking the remainder.
    return int((seed >> 8) % uint32_t(n));
  };
  for (int step = 0; step < 400; step++) {
    Transform& t = all[next(5)]->transform();
    // Ranges from -5 to 4.95. The scale factors in case 4 therefore stay between 0.5 and 1.5, and
    // no matrix becomes singular.
    float v = float(next(200) - 100) * 0.05f;
    switch (next(6)) {
      case 0:
      case 1:
      case 2:  // moves alone are the common case
        t.SetLocalPosition(t.localPosition() + Vec3(v, 0.5f * v, -v));
        break;
      case 3:
        t.SetLocalEulerAngles(Vec3(0.f, 30.f * v, 5.f * v));
        break;
      case 4:
        t.SetLocalScale(Vec3(1.f + 0.1f * v, 1.f, 1.f - 0.05f * v));
        break;
      default:
        // Sets a world position, whose local equivalent depends on the parent's current world. The
        // expected matrix is built from the local values that result, so this test checks that the
        // caches agree with them; the next test checks where the object lands.
        t.SetPosition(Vec3(v, 1.f, 2.f * v));
        break;
    }
    // Between none and three reads, so several changes can pile up on a stale matrix before it is
    // needed.
    for (int q = next(4); q > 0; q--) {
      GameObject& o = *all[next(5)];
      Mat4 want = expected(o), got = o.transform().LocalToWorld();
      for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 4; row++) {
          ASSERT_NEAR(got[col][row], want[col][row], 1e-3f * (1.f + std::abs(want[col][row])))
              << o.name << " at step " << step;
        }
      }
    }
  }
}

TEST_F(SceneTest, SetPositionUnderMovedAndUnmovedParents) {
  GameObject& still = scene.CreateObject("still");
  GameObject& turned = scene.CreateObject("turned");
  turned.transform().SetLocalPosition({4, 0, 0});
  turned.transform().SetLocalEulerAngles({0, 90, 0});
  turned.transform().SetLocalScale({2, 2, 2});
  // One parent keeps its default transform and the other is moved, turned and scaled. Under the
  // second, the offset from the parent is (-0.7, 0.7, -12.1); undoing the turn gives (12.1, 0.7,
  // -0.7) and undoing the scale gives a local position of (6.05, 0.35, -0.35).
  for (GameObject* parent : {&still, &turned}) {
    GameObject& child = scene.CreateObject("child", parent);
    child.transform().SetPosition({3.3f, 0.7f, -12.1f});
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 3.3f, 1e-5f) << parent->name;
    EXPECT_NEAR(p.y, 0.7f, 1e-5f) << parent->name;
    EXPECT_NEAR(p.z, -12.1f, 1e-5f) << parent->name;
  }
}

}  // namespace
