// Shared state of the scene builder while it runs (internal to scene/).
#pragma once

#include <array>
#include <vector>

#include "combat/polling_manager.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scene/game_scene.h"
#include "scene/ui_kit.h"
#include "ui/modes.h"

class Ore_Sample;
class Player;
class Mine_Card;
class Ticket;
class Triple_Bonus;
class TimedRun;

namespace scene_build {

struct Builder {
  Script_manager& g;  // the game's registry: every manager the builder wires
  Scene& s;
  const Content& c;

  GameObject* managers = nullptr;
  GameObject* world = nullptr;
  std::array<GameObject*, kGameModeCount> world_roots{};  // by mode; none for the start screen
  GameObject* canvas = nullptr;
  std::array<GameObject*, kGameModeCount> screens{};  // by mode
  GameObject* controls = nullptr;
  GameObject* mine_hud = nullptr;
  // Popup objects by mode, then index.
  std::array<std::vector<GameObject*>, kGameModeCount> popups;
  std::array<std::vector<GameObject*>, kGameModeCount> popup_frames;

  explicit Builder(GameScene& game) : g(game.registry), s(game.scene), c(game.content) {}
  GameObject& Manager(const char* name) { return s.CreateObject(name, managers); }
};

void BuildManagers(Builder& b);
void BuildWorld(Builder& b);
void BuildPools(Builder& b);
// The combat drones in the player's formation slots.
void BuildDrones(Builder& b, Player& p);
void BuildDronePools(Builder& b, GameObject& root);

// The pool of `kind`, as many objects as the content asks for: `make(n)` makes the n-th, which
// goes into the pool inactive.
template <class Make>
void FillPool(Builder& b, Objects_Type kind, Make make) {
  Object_struct& pool = b.g.polling_m->Polling_List[size_t(kind)];
  for (int n = 0; n < b.c.pool(kind); n++) {
    GameObject& o = make(n);
    o.SetActive(false);
    pool.Objects.push_back(&o);
  }
}

// A pooled shot (a Bullet or a Drone_Bullet) on `o`: a small trigger sphere of the bullet layer
// with its rigid body, flying at `speed` and blasting the colliders of `boom_layer`.
template <class T>
T& AddShot(Builder& b, GameObject& o, float speed, int boom_layer) {
  o.layer = b.c.layers.bullet;
  auto& col = o.AddComponent<Collider>();
  col.shape = ColliderShape::Sphere;
  col.radius = 0.08f;
  col.isTrigger = true;
  T& shot = o.AddComponent<T>();
  shot.rb = &o.AddComponent<Rigidbody>();
  shot.Speed = speed;
  shot.Boom_layer = LayerBit(boom_layer);
  return shot;
}
void BuildInterface(Builder& b);
void BuildMineHud(Builder& b);
void BuildMinePopups(Builder& b);
void BuildUpgradeHud(Builder& b);
void BuildProgressionPopups(Builder& b);
void BuildRebirthAnimation(Builder& b);
// A child object of `parent` drawn as `mesh`, at a local position and scale.
MeshRenderer& Mesh3D(Scene& s, GameObject& parent, const char* name, Mesh mesh, Vec3 pos,
                     Vec3 scale, Color color);
// How a mode's walls look: the body and the lighter cap along its top edge, which reads as the
// wall's thickness from the camera.
struct WallLook {
  Color body;
  Vec3 cap_scale;
  Color cap;
};
// A wall the player cannot walk through. It lies on the ground layer, which shots and the drones'
// target rays do not meet.
void Wall(Builder& b, GameObject& parent, const char* name, Vec3 pos, Vec3 scale,
          const WallLook& look);
// A bold label.
TextLabel& Caption(Builder& b, GameObject& parent, const char* name, const ui_kit::Box& box,
                   std::string_view text, float size, Color color,
                   TextAlign align = TextAlign::Center);
// An end panel's "보상 3배" button near its foot, with the gold and dia it pays (texts wired into
// `gold` and `dia`); returns the button's object.
// A figure of an end panel: a card at `y` (from the frame's top) with its caption on the left,
// an icon (none when null) and the value, returned, on the right.
struct ResultRowLook {
  float height;
  float icon;
  float value_font;
};
TextLabel& ResultRow(Builder& b, GameObject& parent, const char* name, const char* caption,
                     const char* icon, float y, Color color, const ResultRowLook& look);
// A run's clock in its HUD bar: a rounded track at `pos` (from the bar's top centre) holding the
// fill (`run.Limit_Slider`) and the time (`run.TimeLimit_txt`), the clock icon to its left.
struct RunClockLook {
  Vec2 pos;
  float height;
  float text_size;
  Color fill;
};
void RunClock(Builder& b, GameObject& bar, TimedRun& run, const RunClockLook& look);
GameObject& TripleBonusButton(Builder& b, GameObject& frame, std::function<void()> on_click,
                              TextLabel*& gold, TextLabel*& dia);
// In place of an end panel's bonus `offer` once the bonus is paid: the gold (and dia) it paid.
// Its view sits on the frame.
Triple_Bonus& TripleBonusPaid(Builder& b, GameObject& frame, GameObject& offer, bool with_dia);
// An ore block of kind T (the mine's or the corridor's): an object tagged `tag` on the ore layer
// at `pos` in `parent`, `size` units on a side, whose column of twice its height wears the ore
// atlas.
template <class T>
T& OreBlock(Builder& b, GameObject& parent, const char* tag, Vec3 pos, float size,
            TextureId atlas) {
  GameObject& o = b.s.CreateObject("Ore", &parent);
  o.tag = tag;
  o.layer = b.c.layers.ore;
  o.transform().SetLocalPosition(pos);
  o.transform().SetLocalScale(Vec3(size));
  auto& col = o.AddComponent<Collider>();
  col.center = Vec3(0.f, 0.5f, 0.f);
  col.size = Vec3(1.f, 2.f, 1.f);
  auto& ore = o.AddComponent<T>();
  MeshRenderer& column =
      Mesh3D(b.s, o, "Column", Mesh::Cube, Vec3(0.f, 0.5f, 0.f), Vec3(1.f, 2.f, 1.f), Color(1.f));
  column.texture = atlas;
  ore.Ore_trans = &column.transform();
  ore.mesh = &column;
  return ore;
}

// The Mine HUD's left column, mirrored from the menu: the challenge entries (rows 0 to 2), the
// buff button (3) and the bonus offer (4). ChallengeRow(n) is the box of row n in it;
// BesideChallenge() the box of a counter beside a row's button (a child of the button).
GameObject& ChallengeColumn(Builder& b);
ui_kit::Box ChallengeRow(int row);
ui_kit::Box BesideChallenge();
// A ticket counter ("n / m", the countdown, the refill button) in `box` of `parent`; wires the
// counter's texts.
GameObject& BuildTicketCounter(Builder& b, GameObject& parent, Ticket& ticket,
                               const ui_kit::Box& box);
void BuildDroneInterface(Builder& b);
// The buff button and popup, the bonus offer and the ticket refill panel of the Mine screen.
void BuildRewardsUi(Builder& b);
// The Infinite mode: its corridor, HUD, end panel and entry button.
void BuildInfinite(Builder& b);
void BuildGoldBox(Builder& b);
// The boss stages: the arena and its monsters, the run's HUD and panels, the stage panel with its
// picker, and the entry button.
void BuildBoss(Builder& b);
// The account's interface: the start screen's panels, the ranking popup, the HUD's ranking and
// settings buttons with the name label, and the settings popup's cloud buttons.
void BuildLoginInterface(Builder& b);

}  // namespace scene_build
