// The Infinite mode's scene: the entrance and the pool of corridor columns under the mode's world
// root, the run's HUD (time bar and text, score, run gold, best record), the end panel inside the
// result popup, and the entry button with its ticket counter on the Mine screen.
#include "combat/player.h"
#include "core/gamemanager.h"
#include "modes/infinite_grid.h"
#include "modes/infinite_manager.h"
#include "modes/ticket.h"
#include "scene/builder.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// The mode's manager, made with the other managers (its registry entry is filled only when the
// scene's creation hooks run, after building).
Infinite_manager* Manager(Builder& b) {
  return b.managers->Find("Infinite")->GetComponent<Infinite_manager>();
}

constexpr float kWallHeight = 1.3f;
constexpr float kWallThickness = 0.6f;
const WallLook kWall{{0.34f, 0.3f, 0.33f, 1.f}, {1.f, 0.06f, 1.04f}, {0.52f, 0.47f, 0.48f, 1.f}};
const Color kLampColor{1.f, 0.78f, 0.4f, 1.f};

void Lamp(Builder& b, GameObject& parent, Vec3 pos) {
  MeshRenderer& lamp =
      Mesh3D(b.s, parent, "Lamp", Mesh::Sphere, pos, Vec3(0.22f), Color(1.f, 0.9f, 0.7f, 1.f));
  lamp.emission = kLampColor;
  lamp.unlit = true;
}

void BuildEntrance(Builder& b, GameObject& root) {
  const InfiniteRun& c = b.c.infinite;
  const float w = c.width();
  const float side = w * 0.5f + kWallThickness * 0.5f;
  GameObject& e = b.s.CreateObject("Entrance", &root);
  MeshRenderer& floor =
      Mesh3D(b.s, e, "Floor", Mesh::Quad, Vec3(-4.f, 0.f, 0.f),
             Vec3(8.f, 1.f, w + 2.f * kWallThickness), Color(0.5f, 0.47f, 0.5f, 1.f));
  floor.texture = b.s.textures().Id("ground");
  floor.baseMapST = Vec4(3.f, 2.f, 0.f, 0.f);
  Wall(b, e, "Back", Vec3(-8.f - kWallThickness * 0.5f, kWallHeight * 0.5f, 0.f),
       Vec3(kWallThickness, kWallHeight, w + 2.f * kWallThickness), kWall);
  Wall(b, e, "Left", Vec3(-4.f, kWallHeight * 0.5f, side), Vec3(8.f, kWallHeight, kWallThickness),
       kWall);
  Wall(b, e, "Right", Vec3(-4.f, kWallHeight * 0.5f, -side), Vec3(8.f, kWallHeight, kWallThickness),
       kWall);
  // A gate at the corridor's mouth: two pillars and a beam.
  const Color gold(0.95f, 0.72f, 0.25f, 1.f);
  for (float z : {side, -side}) {
    Mesh3D(b.s, e, "Pillar", Mesh::Cube, Vec3(-0.3f, 1.f, z), Vec3(0.5f, 2.f, 0.8f), gold);
  }
  Mesh3D(b.s, e, "Beam", Mesh::Cube, Vec3(-0.3f, 2.1f, 0.f),
         Vec3(0.5f, 0.3f, w + 2.f * kWallThickness + 0.4f), gold)
      .emission = Color(0.35f, 0.22f, 0.05f, 1.f);
  Lamp(b, e, Vec3(-4.f, kWallHeight + 0.1f, side));
  Lamp(b, e, Vec3(-4.f, kWallHeight + 0.1f, -side));
  GameObject& spawn = b.s.CreateObject("Spawn", &root);
  spawn.transform().SetLocalPosition(Vec3(c.spawn_x, 0.f, c.spawn_z));
  Manager(b)->Spawn_trans = &spawn.transform();
}

void BuildColumns(Builder& b, GameObject& root) {
  Scene& s = b.s;
  const InfiniteRun& c = b.c.infinite;
  Infinite_manager& inf = *Manager(b);
  TextureId atlas = s.textures().Id("ore_atlas");
  TextureId ground = s.textures().Id("ground");
  const float size = c.ore_size, w = c.width();
  const float side = w * 0.5f + kWallThickness * 0.5f;
  GameObject& pool = s.CreateObject("Columns", &root);
  for (int n = 0; n < c.column_pool; n++) {
    GameObject& o = s.CreateObject("Column" + std::to_string(n), &pool);
    auto& column = o.AddComponent<Infinite_Grid>();
    column.floor =
        &Mesh3D(s, o, "Floor", Mesh::Quad, Vec3(4.f, 0.f, 0.f),
                Vec3(8.f, 1.f, w + 2.f * kWallThickness), Color(0.6f, 0.54f, 0.48f, 1.f));
    column.floor->texture = ground;
    column.floor->baseMapST = Vec4(3.f, 2.f, 0.f, 0.f);
    Wall(b, o, "Left", Vec3(4.f, kWallHeight * 0.5f, side), Vec3(8.f, kWallHeight, kWallThickness),
         kWall);
    Wall(b, o, "Right", Vec3(4.f, kWallHeight * 0.5f, -side),
         Vec3(8.f, kWallHeight, kWallThickness), kWall);
    Lamp(b, o, Vec3(0.f, kWallHeight + 0.1f, side));
    Lamp(b, o, Vec3(0.f, kWallHeight + 0.1f, -side));
    for (int i = 0; i < c.along(); i++) {
      for (int j = 0; j < c.rows; j++) {
        Infinite_Ore& ore = OreBlock<Infinite_Ore>(
            b, o, "Inf_Ore",
            Vec3(size * (float(i) + 0.5f), size * 0.5f, -w * 0.5f + size * (float(j) + 0.5f)), size,
            atlas);
        ore.grid = &column;
        column.Ores.push_back(&ore);
      }
    }
    o.SetActive(false);
    inf.NonSpawned_Grid.push_back(&column);
  }
  // Sized once: moving the window and clearing columns never allocates.
  inf.Spawned_Grid.reserve(size_t(c.column_pool));
  inf.DontSpawn_Grid.reserve(4096);
}

void BuildHud(Builder& b) {
  Infinite_manager& inf = *Manager(b);
  GameObject& hud = Fill(b.s, *b.screens[size_t(GameMode::Infinite)], "Hud");
  hud.transform().SetSiblingIndex(0);  // under the result popup
  GameObject& bar =
      Panel(b.s, hud, "Top", Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(1080.f, 300.f), Vec2(0.5f, 1.f)},
            palette::kHudBar, 0.f);
  bar.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, bar, "ModeIcon", Box{Vec2(0.f, 1.f), Vec2(80.f, -58.f), Vec2(76.f)}, "infinity");
  Caption(b, bar, "Title",
          Box{Vec2(0.f, 1.f), Vec2(130.f, -58.f), Vec2(400.f, 64.f), Vec2(0.f, 0.5f)}, "무한 모드",
          48.f, palette::kGold, TextAlign::Left);
  Label(b.s, bar, "BestLabel",
        Box{Vec2(1.f, 1.f), Vec2(-190.f, -58.f), Vec2(260.f, 50.f), Vec2(1.f, 0.5f)}, "최고 기록",
        34.f, palette::kTextDim, TextAlign::Right);
  inf.MaxScore_txt = &Caption(
      b, bar, "Best", Box{Vec2(1.f, 1.f), Vec2(-40.f, -58.f), Vec2(140.f, 56.f), Vec2(1.f, 0.5f)},
      "0", 42.f, palette::kText, TextAlign::Right);

  // Score on the left, the run's gold on the right, each a caption over a large figure.
  Label(b.s, bar, "ScoreLabel",
        Box{Vec2(0.f, 1.f), Vec2(60.f, -125.f), Vec2(300.f, 44.f), Vec2(0.f, 0.5f)}, "점수", 34.f,
        palette::kTextDim, TextAlign::Left);
  inf.Score_txt = &Caption(
      b, bar, "Score", Box{Vec2(0.f, 1.f), Vec2(60.f, -180.f), Vec2(420.f, 80.f), Vec2(0.f, 0.5f)},
      "0", 72.f, palette::kText, TextAlign::Left);
  Label(b.s, bar, "GoldLabel",
        Box{Vec2(1.f, 1.f), Vec2(-40.f, -125.f), Vec2(300.f, 44.f), Vec2(1.f, 0.5f)}, "획득 골드",
        34.f, palette::kTextDim, TextAlign::Right);
  inf.Gold_txt = &Caption(
      b, bar, "Gold", Box{Vec2(1.f, 1.f), Vec2(-40.f, -180.f), Vec2(420.f, 80.f), Vec2(1.f, 0.5f)},
      "0", 64.f, palette::kGold, TextAlign::Right);
  Icon(b.s, bar, "GoldIcon", Box{Vec2(1.f, 1.f), Vec2(-235.f, -125.f), Vec2(44.f)}, "icon:gold");

  // Deep enough that the white time over the fill reads at 4:1.
  inf.Limit_color = Color(0.18f, 0.5f, 0.85f, 1.f);
  inf.Hurry_color = Color(0.85f, 0.2f, 0.18f, 1.f);
  RunClock(b, bar, inf, {Vec2(20.f, -255.f), 54.f, 40.f, inf.Limit_color});
}

// A figure row of the end panel: its caption on the left, an icon and the figure on the right.
TextLabel& Row(Builder& b, GameObject& parent, const char* name, const char* caption,
               const char* icon, float y, Color color) {
  return ResultRow(b, parent, name, caption, icon, y, color, {96.f, 58.f, 52.f});
}

void BuildEndPanel(Builder& b) {
  Infinite_manager& inf = *Manager(b);
  GameObject& frame = *b.popup_frames[size_t(GameMode::Infinite)][popup::Result];
  // The run is left through the panel's own button, which takes the player back to the mine.
  if (GameObject* close = frame.Find("Close")) close->SetActive(false);

  GameObject& ores =
      Node(b.s, frame, "Ores", Box{Vec2(0.5f, 1.f), Vec2(0.f, -240.f), Vec2(760.f, 160.f)});
  const int n = b.c.infinite.result_pictures;
  for (int i = 0; i < n; i++) {
    float x = (float(i) - float(n - 1) * 0.5f) * 150.f;
    float size = i == n / 2 ? 150.f : 110.f;  // the middle one in front
    inf.Ore_img.push_back(&Icon(b.s, ores, "Ore" + std::to_string(i),
                                Box{Vec2(0.5f), Vec2(x, 0.f), Vec2(size)}, "ore:0"));
  }
  if (n > 1) inf.Ore_img[size_t(n / 2)]->transform().SetSiblingIndex(n - 1);
  inf.E_Score_txt = &Row(b, frame, "Score", "점수", nullptr, -390.f, palette::kText);
  // A new best record: a ribbon in the middle of the score row.
  GameObject& best =
      Panel(b.s, frame, "NewBest", Box{Vec2(0.5f, 1.f), Vec2(-10.f, -390.f), Vec2(250.f, 52.f)},
            palette::kButtonRed, 26.f);
  best.GetComponent<Image>()->raycastTarget = false;
  Caption(b, best, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(240.f, 46.f)}, "최고 기록 갱신!", 32.f,
          palette::kText, TextAlign::Center);
  best.SetActive(false);
  inf.NewBest_obj = &best;
  inf.E_Gold_txt = &Row(b, frame, "Gold", "획득 골드", "icon:gold", -500.f, palette::kGold);
  inf.E_Dia_txt =
      &Row(b, frame, "Dia", "획득 다이아", "icon:dia", -610.f, Color(0.6f, 0.9f, 1.f, 1.f));

  Infinite_manager* m = &inf;
  GameObject& bo = TripleBonusButton(
      b, frame, [m] { m->Bonus_View(); }, inf.E_BonusGold_txt, inf.E_BonusDia_txt);
  inf.BonusBtn_obj = &bo;
  inf.Bonus_view = &TripleBonusPaid(b, frame, bo, true);
  // The button's own scale is its press squash: the reward's icons beat inside it.
  for (const char* icon : {"GoldIcon", "DiaIcon"}) Beat(*bo.Find(icon), 1.2f, 0.9f);
  // The figures come in one after another as the panel opens.
  RevealInTurn(frame,
               {frame.Find("Ores"), frame.Find("Score"), frame.Find("Gold"), frame.Find("Dia")});

  MakeButton(b.s, frame, "Leave", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(420.f, 120.f)},
             palette::kButtonGrey, "나가기", 48.f, [m] { m->Game_Exit(); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
}

void BuildEntry(Builder& b) {
  Infinite_manager* inf = Manager(b);
  Button& btn = MakeButton(b.s, ChallengeColumn(b), "Infinite", ChallengeRow(0),
                           Color(0.16f, 0.2f, 0.42f, 0.97f), "", 0.f, [inf] { inf->Game_Enter(); });
  btn.gameObject()->AddComponent<SFX_BtnScript>();
  GameObject& o = *btn.gameObject();
  // Icon and name inside the button's square, the ticket counter beside it.
  Icon(b.s, o, "Icon", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(58.f)}, "infinity");
  Caption(b, o, "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 54.f), Vec2(136.f, 34.f)}, "무한 모드",
          27.f, palette::kText, TextAlign::Center);
  BuildTicketCounter(b, o, *inf->ticket, BesideChallenge());
}

}  // namespace

void BuildInfinite(Builder& b) {
  const InfiniteRun& c = b.c.infinite;
  Infinite_manager& inf = *Manager(b);
  inf.TimeLimit_max = c.time_limit;
  inf.Camera_heading = c.camera_heading;
  inf.Camera_trans = b.g.player->Camera_trans;
  // The corridor's walls stop the player; nothing else meets the ground layer.
  b.s.physics().SetLayerCollision(b.c.layers.player, b.c.layers.ground, true);
  GameObject& root = *b.world_roots[size_t(GameMode::Infinite)];
  BuildEntrance(b, root);
  BuildColumns(b, root);
  BuildHud(b);
  BuildEndPanel(b);
  BuildEntry(b);
}

}  // namespace scene_build
