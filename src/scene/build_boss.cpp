// The boss stages' scene: the walled arena under the mode's world root with the boss and its
// pool of minions (every monster with one skin per stage number and its own health bar), the
// run's HUD (stage, time, gold and the boss's health bar), the win and failure panels in the
// mode's popups, the stage panel with its number strip in the Mine screen, and the entry button
// with its ticket counter in the Mine HUD's challenge column.
#include <algorithm>
#include <cmath>

#include "combat/player.h"
#include "core/gamemanager.h"
#include "modes/level_select.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "scene/builder.h"
#include "scene/monster_looks.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;
using monster_looks::Look;

namespace {

// Neither the lookup nor the component is checked for null, so the managers root must already hold
// an object named "Boss" with a Monster_manager on it before BuildBoss runs.
Monster_manager& Manager(Builder& b) {
  return *b.managers->Find("Boss")->GetComponent<Monster_manager>();
}

constexpr float kWallHeight = 1.4f;
constexpr float kWallThickness = 0.7f;
// A monster's size scales its body, collider and bar height together, so changing one of these two
// numbers keeps the three in proportion.
constexpr float kMinionSize = 0.95f;
constexpr float kBossSize = 2.4f;
const WallLook kWall{{0.3f, 0.22f, 0.26f, 1.f}, {1.02f, 0.07f, 1.02f}, {0.55f, 0.36f, 0.36f, 1.f}};
const Color kBarBack{0.08f, 0.05f, 0.06f, 1.f};
const Color kMinionBar{0.95f, 0.3f, 0.28f, 1.f};
const Color kBossBar{1.f, 0.62f, 0.16f, 1.f};

void Brazier(Builder& b, GameObject& parent, Vec3 pos) {
  // The cylinder is 1.2 tall and lifted by half of that, so pos is the point on the floor where
  // the brazier stands. The fire at 1.45 sits partly sunk into the top at 1.2, as its radius is
  // 0.25.
  Mesh3D(b.s, parent, "Brazier", Mesh::Cylinder, pos + Vec3(0.f, 0.6f, 0.f), Vec3(0.6f, 1.2f, 0.6f),
         Color(0.25f, 0.2f, 0.22f, 1.f));
  MeshRenderer& fire = Mesh3D(b.s, parent, "Fire", Mesh::Sphere, pos + Vec3(0.f, 1.45f, 0.f),
                              Vec3(0.5f), Color(1.f, 0.55f, 0.2f, 1.f));
  fire.emission = Color(1.f, 0.45f, 0.12f, 1.f);
  // Unlit, so the scene's light does not shade the flame.
  fire.unlit = true;
}

void BuildFloor(Builder& b, GameObject& root) {
  const BossContent& c = b.c.boss;
  // The content gives half extents: the floor spans -hw to hw and -hd to hd around the root, and
  // the walls, braziers and minion limits are measured from the same two numbers.
  const float hw = c.arena_half_width, hd = c.arena_half_depth;
  MeshRenderer& floor = Mesh3D(b.s, root, "Floor", Mesh::Quad, Vec3(0.f),
                               Vec3(hw * 2.f, 1.f, hd * 2.f), Color(0.5f, 0.4f, 0.42f, 1.f));
  floor.texture = b.s.textures().Id("arena_floor");
  // The floor is 2 x hw wide and repeats its texture hw / 4 times, so one tile covers 8 units
  // whatever the arena's size. With hw = 12 that is 3 tiles over 24 units.
  floor.baseMapST = Vec4(hw / 4.f, hd / 4.f, 0.f, 0.f);
  // The summoning circle under the boss: a glowing rim and a dark well.
  MeshRenderer& rim = Mesh3D(b.s, root, "Circle", Mesh::Cylinder, Vec3(0.f, 0.01f, c.boss_z),
                             Vec3(6.4f, 0.02f, 6.4f), Color(0.85f, 0.2f, 0.24f, 1.f));
  rim.emission = Color(0.5f, 0.06f, 0.1f, 1.f);
  // The well's centre is 0.01 above the rim's at equal thickness, so its top covers the rim's
  // instead of flickering against it. Being 5.8 across against 6.4, it leaves a glowing ring 0.3
  // wide.
  Mesh3D(b.s, root, "Well", Mesh::Cylinder, Vec3(0.f, 0.02f, c.boss_z), Vec3(5.8f, 0.02f, 5.8f),
         Color(0.16f, 0.08f, 0.1f, 1.f));
  const float t = kWallThickness;
  // Wall centres lie half a thickness outside the floor's edge, so the inner faces stand exactly
  // on it. This wall and the opposite one are longer by two thicknesses to close the corners.
  Wall(b, root, "Wall", Vec3(0.f, kWallHeight * 0.5f, hd + t * 0.5f),
       Vec3(hw * 2.f + 2.f * t, kWallHeight, t), kWall);
  Wall(b, root, "Wall", Vec3(0.f, kWallHeight * 0.5f, -hd - t * 0.5f),
       Vec3(hw * 2.f + 2.f * t, kWallHeight, t), kWall);
  // The side walls span only the floor's depth, since the corners are already filled; making them
  // longer would overlap the other two.
  Wall(b, root, "Wall", Vec3(hw + t * 0.5f, kWallHeight * 0.5f, 0.f),
       Vec3(t, kWallHeight, hd * 2.f), kWall);
  Wall(b, root, "Wall", Vec3(-hw - t * 0.5f, kWallHeight * 0.5f, 0.f),
       Vec3(t, kWallHeight, hd * 2.f), kWall);
  // Six braziers, one unit in from the edges: one near each corner and one halfway along each side
  // wall.
  for (float x : {-hw + 1.f, hw - 1.f}) {
    for (float z : {-hd + 1.f, 0.f, hd - 1.f}) Brazier(b, root, Vec3(x, 0.f, z));
  }
}

// One skin: a body of the stage's shape and hue, two glowing eyes facing the player's side (-z),
// a crest and, for a cast, a pulse of its own.
GameObject& BuildSkin(Builder& b, GameObject& body, int n) {
  Scene& s = b.s;
  const Look k = monster_looks::LookOf(n);
  GameObject& skin = s.CreateObject("Skin" + std::to_string(n), &body);
  // Indexed by the numeric value of k.body, so this order must match the order of the Body
  // enumerators. Adding a body shape means adding its mesh at the same position.
  Mesh shape[] = {Mesh::Sphere, Mesh::Capsule, Mesh::Cube, Mesh::Cylinder};
  // Eyes and crest are placed from this height, so a pillar's features move up with its taller
  // hull: its eyes sit at 1.25 x 0.64 = 0.8 rather than 0.64.
  float height = k.body == monster_looks::Body::Pillar ? 1.25f : 1.f;
  MeshRenderer& hull =
      Mesh3D(s, skin, "Hull", shape[int(k.body)], Vec3(0.f, height * 0.5f, 0.f),
             Vec3(k.width, height, k.width) * (k.body == monster_looks::Body::Block ? 0.86f : 1.f),
             k.skin);
  hull.emission = k.dark * 0.25f;
  // Two glowing slits, tilted into a frown.
  for (float side : {-1.f, 1.f}) {
    // Positions and widths follow k.width, so the eyes keep their place on wide and narrow hulls.
    // At -0.45 of the width in z they sit just short of the hull's front extent at -0.5.
    MeshRenderer& eye = Mesh3D(s, skin, "Eye", Mesh::Cube,
                               Vec3(side * k.width * 0.2f, height * 0.64f, -k.width * 0.45f),
                               Vec3(k.width * 0.2f, 0.09f, 0.1f), k.eyes);
    // Multiplying by side mirrors the tilt, -12 degrees on one eye and 12 on the other; the same
    // angle on both would lean them in parallel.
    eye.transform().SetLocalRotation(math::Euler(0.f, 0.f, side * 12.f));
    eye.emission = k.eyes;
    eye.unlit = true;
  }
  const float top = height;
  // There is no default branch: a look whose crest is none of these three simply gets a bare head.
  switch (k.crest) {
    case monster_looks::Crest::Horns:
      for (float x : {-0.28f, 0.28f}) {
        Mesh3D(s, skin, "Horn", Mesh::Cone, Vec3(x * k.width, top + 0.12f, 0.f),
               Vec3(0.2f, 0.4f, 0.2f), k.dark);
      }
      break;
    case monster_looks::Crest::Spikes:
      Mesh3D(s, skin, "Spike", Mesh::Cone, Vec3(0.f, top + 0.18f, 0.f), Vec3(0.28f, 0.55f, 0.28f),
             k.dark);
      break;
    case monster_looks::Crest::Crown:
      Mesh3D(s, skin, "Crown", Mesh::Cylinder, Vec3(0.f, top + 0.04f, 0.f), Vec3(0.6f, 0.14f, 0.6f),
             Color(0.95f, 0.75f, 0.25f, 1.f))
          .emission = Color(0.3f, 0.2f, 0.02f, 1.f);
      break;
  }
  // This Bounce sits on the skin itself, apart from the one on the body that BuildMonster adds for
  // hits, so the two pulses drive different transforms and do not overwrite each other's scale.
  auto& cast = skin.AddComponent<Bounce>();
  cast.WantSize = 1.22f;
  cast._upSizeTime = 0.32f;
  // Skins are built hidden because a monster carries the whole set; left active, all of them would
  // be drawn on top of one another.
  skin.SetActive(false);
  return skin;
}

// The bar over a monster: a dark back and the fill that shrinks toward its left end. Both lie
// flat, facing the camera that looks down on the arena.
void BuildHealthBar(Builder& b, GameObject& o, Monster& m, float height, float scale, Color fill) {
  // The bar hangs from the monster's root and not from its body, so it neither inherits the body's
  // size nor jumps with the hit pulse. That is why height and scale are passed in separately.
  GameObject& bar = b.s.CreateObject("HealthBar", &o);
  bar.transform().SetLocalPosition(Vec3(0.f, height, -0.3f));
  bar.transform().SetLocalScale(Vec3(scale));
  // The strip's width comes from Monster::kBarHalf, so it agrees with the constant the monster
  // class itself holds. The back adds 0.3 in both directions, which leaves a border of 0.15 on
  // every side of a full strip.
  const float w = Monster::kBarHalf * 2.f;
  MeshRenderer& back =
      Mesh3D(b.s, bar, "Back", Mesh::Quad, Vec3(0.f), Vec3(w + 0.3f, 1.f, 0.9f), kBarBack);
  back.unlit = true;
  // Fill is an empty pivot with the strip as its child. Monster gets the pivot's transform, so
  // moving or scaling it changes the visible strip without touching the strip's own size.
  GameObject& f = b.s.CreateObject("Fill", &bar);
  // The small lift keeps the strip above the back; two quads at the same height would flicker.
  MeshRenderer& strip =
      Mesh3D(b.s, f, "Strip", Mesh::Quad, Vec3(0.f, 0.02f, 0.f), Vec3(w, 1.f, 0.6f), fill);
  strip.unlit = true;
  m.Canvas_obj = &bar;
  m.Fill = &f.transform();
  // Starts hidden, like the skins, until the bar is switched on through Canvas_obj.
  bar.SetActive(false);
}

Monster& BuildMonster(Builder& b, GameObject& parent, const char* name, Vec3 at, float size,
                      bool boss) {
  Scene& s = b.s;
  GameObject& o = s.CreateObject(name, &parent);
  o.tag = "Monster";
  // Monsters share the layer used for ore, so a query limited to that layer finds them as well.
  o.layer = b.c.layers.ore;
  o.transform().SetLocalPosition(at);
  auto& m = o.AddComponent<Monster>();
  m.Is_Boss = boss;
  auto& col = o.AddComponent<Collider>();
  // The collider is on the unscaled root, so size has to be multiplied in here. Its centre is half
  // its height, which puts its bottom on the floor: for the boss at 2.4 it reaches from 0 to 2.64.
  col.center = Vec3(0.f, size * 0.55f, 0.f);
  col.size = Vec3(size * 0.95f, size * 1.1f, size * 0.95f);
  m.coll = &col;
  GameObject& body = s.CreateObject("Body", &o);
  // Only the body is scaled. BuildSkin can therefore work in units of one monster height and serve
  // both boss and minions with the same numbers.
  body.transform().SetLocalScale(Vec3(size));
  // Skins are appended in order, so Skin_obj[n] is the look of number n. Skipping one would shift
  // the skins after it.
  for (int n = 0; n < Monster_manager::kLadder; n++) {
    m.Skin_obj.push_back(&BuildSkin(b, body, n));
  }
  auto& hit = body.AddComponent<Bounce>();
  // The boss swells by a smaller fraction than a minion, as it is already about two and a half
  // times the size.
  hit.WantSize = boss ? 1.06f : 1.18f;
  hit._upSizeTime = 0.12f;
  m.bounce = &hit;
  // The bar's height grows with the monster: 2.4 x 1.55 + 0.25 = 3.97 for the boss and about 1.72
  // for a minion, clear of the tallest hull and its crest.
  BuildHealthBar(b, o, m, size * 1.55f + 0.25f, boss ? 0.55f : 0.22f, boss ? kBossBar : kMinionBar);
  // Deactivated last, once every part is attached: monsters wait in the pool until they are
  // spawned.
  o.SetActive(false);
  return m;
}

// Minions stand on rings around the boss, the inner rings first, each ring's places spread
// evenly; the arena's walls bound the outer ones.
void BuildMonsters(Builder& b, Monster_manager& m, GameObject& root) {
  const BossContent& c = b.c.boss;
  GameObject& pool = b.s.CreateObject("Monsters", &root);
  Monster& boss = BuildMonster(b, pool, "Boss", Vec3(0.f, 0.f, c.boss_z), kBossSize, true);
  // The boss is kept apart from NonSpawned_monster, which receives only minions, so taking from
  // that list can never yield the boss.
  m.Boss_monster = &boss;
  // The camera manager also needs the boss's transform. The player, its Camera_trans and the
  // Camera_manager on that object must exist by now, as none of them is checked.
  b.g.player->Camera_trans->gameObject()->GetComponent<Camera_manager>()->Boss_trans =
      &boss.transform();
  // The two arrays are read in pairs, and the loop below runs over exactly four rings. Together
  // they offer 10 + 16 + 22 + 28 = 76 places, which caps the number of minions built.
  constexpr float kRadii[] = {3.4f, 5.6f, 7.8f, 10.f};
  constexpr int kPlaces[] = {10, 16, 22, 28};
  int left = c.minion_pool, k = 0;
  for (int ring = 0; ring < 4 && left > 0; ring++) {
    // The last ring in use spreads what is left over the full circle instead of leaving a gap. A
    // pool of 20 puts 10 on the first ring and the other 10 on the second, 36 degrees apart.
    int n = std::min(left, kPlaces[ring]);
    for (int i = 0; i < n; i++) {
      // Odd rings are turned by half a step so their minions stand between those of neighbouring
      // rings rather than in line. With 16 on the second ring the step is 22.5 degrees and the
      // first stands at 11.25.
      float a = (float(i) + 0.5f * float(ring % 2)) / float(n) * 360.f * math::kDeg2Rad;
      // Angle 0 points along +z, away from the player's side, because sine drives x and cosine
      // drives z.
      Vec3 at(std::sin(a) * kRadii[ring], 0.f, c.boss_z + std::cos(a) * kRadii[ring]);
      // Places beyond the arena are pulled back to one unit inside the walls, so minions on a wide
      // ring may line up along an edge. Both half extents must be at least 1, or the clamp's lower
      // bound would exceed its upper one.
      at.x = std::clamp(at.x, -c.arena_half_width + 1.f, c.arena_half_width - 1.f);
      at.z = std::clamp(at.z, -c.arena_half_depth + 1.f, c.arena_half_depth - 1.f);
      // k runs on across the rings, so names stay unique. The order of this list is also the order
      // of the rings, inner places first.
      m.NonSpawned_monster.push_back(
          &BuildMonster(b, pool, ("Minion" + std::to_string(k++)).c_str(), at, kMinionSize, false));
    }
    left -= n;
  }
}

void BuildHud(Builder& b, Monster_manager& m) {
  GameObject& hud = Fill(b.s, *b.screens[size_t(GameMode::Boss)], "Hud");
  hud.transform().SetSiblingIndex(0);  // under the win and failure panels
  GameObject& bar =
      Panel(b.s, hud, "Top", Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(1080.f, 330.f), Vec2(0.5f, 1.f)},
            palette::kHudBar, 0.f);
  // The bar covers the top of the screen only to be looked at; as a raycast target it would
  // swallow touches meant for what lies behind it.
  bar.GetComponent<Image>()->raycastTarget = false;
  m.Stage_txt = &Caption(b, bar, "Stage",
                         Box{Vec2(0.f, 1.f), Vec2(50.f, -60.f), Vec2(420.f, 70.f), Vec2(0.f, 0.5f)},
                         "Stage 1", 54.f, palette::kGold, TextAlign::Left);
  Icon(b.s, bar, "GoldIcon", Box{Vec2(1.f, 1.f), Vec2(-330.f, -60.f), Vec2(54.f)}, "icon:gold");
  m.RunGold_txt = &Caption(
      b, bar, "Gold", Box{Vec2(1.f, 1.f), Vec2(-40.f, -60.f), Vec2(260.f, 64.f), Vec2(1.f, 0.5f)},
      "0", 50.f, palette::kText, TextAlign::Right);
  // The boss's portrait beside its health bar.
  m.Hud_Monster_img =
      &Icon(b.s, bar, "Boss", Box{Vec2(0.f, 1.f), Vec2(110.f, -185.f), Vec2(130.f)}, "boss:1");
  GameObject& health =
      Panel(b.s, bar, "Health",
            Box{Vec2(0.f, 1.f), Vec2(190.f, -185.f), Vec2(840.f, 66.f), Vec2(0.f, 0.5f)},
            palette::kBarBack, 33.f);
  health.GetComponent<Image>()->raycastTarget = false;
  m.Health_Slider = &Bar(b.s, health, "Fill", Box{Vec2(0.5f), Vec2(0.f), Vec2(830.f, 56.f)},
                         Color(0.92f, 0.26f, 0.24f, 1.f), 1.f);
  // Half the fill's height of 56, which gives round ends; the frame around it does the same with
  // 33 for a height of 66.
  m.Health_Slider->cornerRadius = 28.f;
  // Created after the fill, so the figure is drawn over it. The dark outline keeps it readable on
  // both the filled and the emptied part.
  m.HealthValue_txt = &Caption(b, health, "Value", Box{Vec2(0.5f), Vec2(0.f), Vec2(600.f, 54.f)},
                               "", 40.f, palette::kText);
  m.HealthValue_txt->outline = Color(0.f, 0.f, 0.f, 0.85f);
  Caption(b, bar, "BossLabel",
          Box{Vec2(0.f, 1.f), Vec2(200.f, -130.f), Vec2(300.f, 40.f), Vec2(0.f, 0.5f)}, "BOSS",
          32.f, Color(1.f, 0.45f, 0.4f, 1.f), TextAlign::Left);

  RunClock(b, bar, m, {Vec2(30.f, -280.f), 50.f, 38.f, Color(0.18f, 0.5f, 0.85f, 1.f)});
}

// A figure row of the win and failure panels: caption left, icon and figure right.
TextLabel& Row(Builder& b, GameObject& parent, const char* name, const char* caption,
               const char* icon, float y, Color color) {
  return ResultRow(b, parent, name, caption, icon, y, color, {92.f, 56.f, 50.f});
}

Image& Portrait(Builder& b, GameObject& frame, Color glow) {
  // The halo comes first so that it lies behind the icon, and its radius of 135 is half its size,
  // which makes it a circle. The icon is returned because its sprite is only a starting one: the
  // caller stores it for the manager to change.
  Panel(b.s, frame, "Halo", Box{Vec2(0.5f, 1.f), Vec2(0.f, -290.f), Vec2(270.f)}, glow, 135.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  return Icon(b.s, frame, "Boss", Box{Vec2(0.5f, 1.f), Vec2(0.f, -290.f), Vec2(250.f)}, "boss:1");
}

void BuildEndPanels(Builder& b, Monster_manager& m) {
  // The button callbacks run long after this function has returned. They hold a copy of this
  // pointer, so the manager must live as long as the panels.
  Monster_manager* mp = &m;
  const Color dia_color(0.6f, 0.9f, 1.f, 1.f);
  GameObject& fail = *b.popup_frames[size_t(GameMode::Boss)][popup::Defeat];
  // The frame's own close button is hidden, leaving Leave as the way out, since a finished run has
  // to go through Game_Exit and not merely close a popup.
  if (GameObject* close = fail.Find("Close")) close->SetActive(false);
  m.Fail_Monster_img = &Portrait(b, fail, Color(0.45f, 0.1f, 0.12f, 0.6f));
  m.Fail_Stage_txt =
      &Caption(b, fail, "Stage", Box{Vec2(0.5f, 1.f), Vec2(0.f, -460.f), Vec2(700.f, 70.f)}, "",
               56.f, Color(1.f, 0.5f, 0.45f, 1.f));
  m.Fail_Gold_txt = &Row(b, fail, "Gold", "획득 골드", "icon:gold", -570.f, palette::kGold);
  MakeButton(b.s, fail, "Leave", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(420.f, 120.f)},
             palette::kButtonGrey, "나가기", 48.f, [mp] { mp->Game_Exit(); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();

  GameObject& win = *b.popup_frames[size_t(GameMode::Boss)][popup::Victory];
  // Same rule as on the failure panel: the way out is the button that calls Game_Exit.
  if (GameObject* close = win.Find("Close")) close->SetActive(false);
  m.Clear_Monster_img = &Portrait(b, win, Color(0.95f, 0.7f, 0.2f, 0.45f));
  m.Clear_Stage_txt =
      &Caption(b, win, "Stage", Box{Vec2(0.5f, 1.f), Vec2(0.f, -460.f), Vec2(700.f, 70.f)}, "",
               56.f, palette::kGold);
  m.Clear_Gold_txt = &Row(b, win, "Gold", "획득 골드", "icon:gold", -560.f, palette::kGold);
  m.Clear_Dia_txt = &Row(b, win, "Dia", "획득 다이아", "icon:dia", -665.f, dia_color);
  // Built before the paid view, which takes this button object as an argument.
  GameObject& bo = TripleBonusButton(
      b, win, [mp] { mp->Bonus_View(); }, m.Bonus_Gold_txt, m.Bonus_Dia_txt);
  m.Bonus_obj = &bo;
  m.Bonus_view = &TripleBonusPaid(b, win, bo, true);
  MakeButton(b.s, win, "Leave", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(420.f, 120.f)},
             palette::kButtonGrey, "나가기", 48.f, [mp] { mp->Game_Exit(); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
}

// The number strip: a dark track with a marker at its middle, the labels on a strip that slides
// under it, and arrows at its ends. Dragging the track scrolls it.
void BuildPicker(Builder& b, Monster_manager& m, GameObject& frame) {
  const BossContent& c = b.c.boss;
  GameObject& track =
      Panel(b.s, frame, "Strip", Box{Vec2(0.5f, 0.f), Vec2(0.f, 330.f), Vec2(900.f, 150.f)},
            palette::kBarBack, 40.f);
  // Added before the labels, so it shines from behind the number in the middle. It ignores
  // raycasts so that a drag or tap at the centre still reaches the track and the label.
  Panel(b.s, track, "Marker", Box{Vec2(0.5f), Vec2(0.f), Vec2(130.f, 130.f)},
        Color(1.f, 0.84f, 0.25f, 0.22f), 30.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  auto& ls = track.AddComponent<Level_Select>();
  ls.canvas = b.canvas->GetComponent<Canvas>();
  // The picker's limit is the content's stage count, while the loop below builds labels up to
  // kLastStage; the surplus labels are hidden.
  ls.MaxTxt_num = c.stages;
  GameObject& strip = Node(b.s, track, "Labels", Box{Vec2(0.5f), Vec2(0.f), Vec2(100.f, 140.f)});
  // Only this strip moves. Label i sits i spacings right of its centre, so shifting the strip left
  // by i spacings brings label i under the marker; unshifted, the first stage is there.
  ls.text_trans = strip.GetComponent<RectTransform>();
  for (int i = 0; i < Monster_manager::kLastStage + 1; i++) {
    TextLabel& t =
        Caption(b, strip, ("N" + std::to_string(i)).c_str(),
                Box{Vec2(0.5f), Vec2(ls.txt_space * float(i), 0.f), Vec2(ls.txt_space, 120.f)},
                std::to_string(i + 1), ls.See_Size[0], ls.See_Color[0]);
    // The label's own rect takes the tap; its button glides the strip there.
    t.gameObject()->AddComponent<Image>().color = Color(0.f, 0.f, 0.f, 0.f);
    AddButton(*t.gameObject());
    // The list is filled for hidden labels too, so an index into num_txts equals the zero-based
    // stage index, while the text shows that index plus one.
    ls.num_txts.push_back(&t);
    if (i >= c.stages) t.gameObject()->SetActive(false);
  }
  Level_Select* lp = &ls;
  // Selection changes come back to the picker through this hook, which refreshes the panel. It
  // captures the component's address, so track must not be destroyed while callbacks can still
  // run.
  ls.onClickEvent = [lp] { lp->Panel_reload(); };
  auto& drag = track.AddComponent<DragArea>();
  // The start of a drag is reported before any movement, then the moves, then the release. Only
  // the horizontal part is passed on, since the strip slides along one axis.
  drag.onBeginDrag = [lp] { lp->X_reload(); };
  drag.onDrag = [lp](Vec2 px) { lp->Drag(px.x); };
  drag.onEndDrag = [lp] { lp->End_Drag(); };
  for (float side : {-1.f, 1.f}) {
    // These are plain captions with no button behind them. They hang on the frame, not the track,
    // because 478 lies just past the track's half width of 450.
    Caption(b, frame, side < 0.f ? "Left" : "Right",
            Box{Vec2(0.5f, 0.f), Vec2(side * 478.f, 330.f), Vec2(50.f, 80.f)},
            side < 0.f ? "<" : ">", 56.f, palette::kGold);
  }
  Label(b.s, frame, "Hint", Box{Vec2(0.5f, 0.f), Vec2(0.f, 425.f), Vec2(800.f, 44.f)},
        "스테이지를 밀어서 고르세요", 32.f, palette::kTextDim);
  m.level_select = &ls;
}

void BuildStagePanel(Builder& b, Monster_manager& m) {
  // The stage panel lives among the Mine mode's popups, unlike the end panels, because the stage
  // is chosen before the boss mode is entered.
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::BossStages];
  Monster_manager* mp = &m;
  Panel(b.s, frame, "Stage", Box{Vec2(0.5f, 1.f), Vec2(0.f, -420.f), Vec2(880.f, 520.f)},
        palette::kCard, 32.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  // Drawn over the card and under the portrait by order of creation; all three share the left
  // column, and the texts start at x = 30 to its right.
  Panel(b.s, frame, "Halo", Box{Vec2(0.5f, 1.f), Vec2(-190.f, -400.f), Vec2(330.f)},
        Color(0.85f, 0.22f, 0.26f, 0.28f), 165.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  m.Monster_img =
      &Icon(b.s, frame, "Boss", Box{Vec2(0.5f, 1.f), Vec2(-190.f, -400.f), Vec2(310.f)}, "boss:1");
  m.DemoStage_txt =
      &Caption(b, frame, "StageName",
               Box{Vec2(0.5f, 1.f), Vec2(30.f, -245.f), Vec2(400.f, 76.f), Vec2(0.f, 0.5f)},
               "Stage 1", 64.f, palette::kGold, TextAlign::Left);
  Label(b.s, frame, "HealthLabel",
        Box{Vec2(0.5f, 1.f), Vec2(30.f, -340.f), Vec2(380.f, 44.f), Vec2(0.f, 0.5f)}, "보스 체력",
        34.f, palette::kTextDim, TextAlign::Left);
  m.DemoHealth_txt =
      &Caption(b, frame, "Health",
               Box{Vec2(0.5f, 1.f), Vec2(30.f, -395.f), Vec2(400.f, 64.f), Vec2(0.f, 0.5f)}, "",
               54.f, Color(1.f, 0.5f, 0.45f, 1.f), TextAlign::Left);
  Label(b.s, frame, "RewardLabel",
        Box{Vec2(0.5f, 1.f), Vec2(30.f, -480.f), Vec2(380.f, 44.f), Vec2(0.f, 0.5f)}, "클리어 보상",
        34.f, palette::kTextDim, TextAlign::Left);
  m.DemoDia_txt =
      &Caption(b, frame, "Reward",
               Box{Vec2(0.5f, 1.f), Vec2(30.f, -535.f), Vec2(400.f, 64.f), Vec2(0.f, 0.5f)}, "",
               54.f, Color(0.6f, 0.9f, 1.f, 1.f), TextAlign::Left);
  GameObject& cleared =
      Panel(b.s, frame, "Cleared", Box{Vec2(0.5f, 1.f), Vec2(-190.f, -600.f), Vec2(220.f, 56.f)},
            palette::kButtonGreen, 28.f);
  cleared.GetComponent<Image>()->raycastTarget = false;
  Caption(b, cleared, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(210.f, 50.f)}, "클리어", 34.f,
          palette::kText);
  // The manager keeps the badge itself, not its text, so one switch shows or hides both.
  m.Cleared_obj = &cleared;

  BuildPicker(b, m, frame);

  Button& enter =
      MakeButton(b.s, frame, "Enter", Box{Vec2(0.5f, 0.f), Vec2(0.f, 140.f), Vec2(520.f, 140.f)},
                 palette::kButtonRed, "도전", 60.f, [mp] { mp->Game_Enter(); });
  enter.gameObject()->AddComponent<SFX_BtnScript>();
  // Enter and Locked fill the same box, so just one of them should be visible at a time; the
  // manager holds both objects to swap them.
  m.EnterBtn_obj = enter.gameObject();
  GameObject& locked =
      Panel(b.s, frame, "Locked", Box{Vec2(0.5f, 0.f), Vec2(0.f, 140.f), Vec2(520.f, 140.f)},
            palette::kButtonGrey, 28.f);
  Icon(b.s, locked, "Icon", Box{Vec2(0.5f), Vec2(-120.f, 0.f), Vec2(70.f)}, "lock");
  Caption(b, locked, "Text", Box{Vec2(0.5f), Vec2(40.f, 0.f), Vec2(300.f, 70.f)}, "잠김", 54.f,
          palette::kTextDim);
  // Hidden at first so that it does not cover the Enter button, which starts visible.
  locked.SetActive(false);
  m.Locked_obj = &locked;
  Button& refill = MakeButton(b.s, frame, "TicketRefill",
                              Box{Vec2(1.f, 0.f), Vec2(-110.f, 140.f), Vec2(150.f, 110.f)},
                              palette::kButtonGreen, "충전", 38.f, [mp] { mp->AD_Ticket_Get(); });
  refill.gameObject()->AddComponent<SFX_BtnScript>();
  // The refill button starts hidden and is kept in AD_Ticket_obj, through which it can be shown.
  refill.gameObject()->SetActive(false);
  m.AD_Ticket_obj = refill.gameObject();
}

void BuildEntry(Builder& b, Monster_manager& m) {
  Monster_manager* mp = &m;
  // The button's own caption is empty with size 0, because the icon and the label are added below
  // as separate children to stack them in the narrow column.
  Button& btn =
      MakeButton(b.s, ChallengeColumn(b), "Boss", ChallengeRow(2),
                 Color(0.42f, 0.12f, 0.14f, 0.97f), "", 0.f, [mp] { mp->MonsterPanel_Open(); });
  btn.gameObject()->AddComponent<SFX_BtnScript>();
  GameObject& o = *btn.gameObject();
  Icon(b.s, o, "Icon", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(64.f)}, "boss:1");
  Caption(b, o, "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 54.f), Vec2(136.f, 34.f)}, "보스", 27.f,
          Color(1.f, 0.8f, 0.78f, 1.f));
  // m.ticket is dereferenced here, so the manager's ticket must be set before BuildBoss is called.
  BuildTicketCounter(b, o, *m.ticket, BesideChallenge());
}

}  // namespace

// Fills an existing manager rather than creating one: the world roots, screens, popup frames, Mine
// HUD and player must all be in place first. The helpers then store the objects they build in the
// manager's fields.
void BuildBoss(Builder& b) {
  const BossContent& c = b.c.boss;
  Monster_manager& m = Manager(b);
  m.TimeLimit_max = c.time_limit;
  m.Spawn_Cool_max = c.spawn_cool;
  m.Max_Clear_Lv = c.new_game_max_clear;
  // One sprite name per ladder number, starting at "boss:0", so that index n names the same number
  // as Skin_obj[n] on a monster.
  for (int n = 0; n < Monster_manager::kLadder; n++)
    m.Monster_sprites.push_back("boss:" + std::to_string(n));
  // Zeros give the table its full length, so any ladder number is a valid index before real
  // rewards are written.
  m.Dia_balance.assign(size_t(Monster_manager::kLadder), 0);
  m.IngameUpgrade_obj = b.mine_hud->Find("Upgrades");
  GameObject& root = *b.world_roots[size_t(GameMode::Boss)];
  BuildFloor(b, root);
  GameObject& spawn = b.s.CreateObject("Spawn", &root);
  // An empty marker at floor level: only its position matters, on the arena's centre line at the
  // depth the content sets.
  spawn.transform().SetLocalPosition(Vec3(0.f, 0.f, c.player_z));
  m.Player_Spawn_trans = &spawn.transform();
  BuildMonsters(b, m, root);
  BuildHud(b, m);
  BuildEndPanels(b, m);
  BuildStagePanel(b, m);
  BuildEntry(b, m);
}

}  // namespace scene_build
