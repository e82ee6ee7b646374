// The gold box run: its floor of pooled cells with their boxes of three sizes, the mode's screen
// (time bar and text, the run's gold), the end panel in the mode's result popup, and the entry
// button with its ticket counter in the challenge column of the Mine screen.
#include "core/gamemanager.h"
#include "modes/goldbox_manager.h"
#include "modes/ticket.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Box models by size - 1: body height and the column of the gold box atlas.
constexpr float kBoxHeight[] = {0.8f, 1.15f, 1.5f};
constexpr float kBoxGap = 0.06f;  // between neighbouring boxes, so each reads as its own
// The atlas holds one face per size, side by side.
constexpr float kAtlasColumn = 1.f / 3.f;

void BuildBox(Builder& b, GameObject& cell, GoldBox_Grid& grid, int size, int n, TextureId atlas) {
  Scene& s = b.s;
  const float w = float(size), h = kBoxHeight[size - 1];
  GameObject& o = s.CreateObject("Box" + std::to_string(size) + "_" + std::to_string(n), &cell);
  o.tag = "GoldBox";
  o.layer = b.c.layers.ore;
  auto& col = o.AddComponent<Collider>();
  col.center = Vec3(w * 0.5f, h * 0.5f, w * 0.5f);
  col.size = Vec3(w - kBoxGap, h, w - kBoxGap);
  auto& box = o.AddComponent<GoldBox>();
  box.Size = size;
  box.Health_max = b.c.goldbox.health[size_t(size - 1)];
  box.Health_now = box.Health_max;
  // The skin's origin is the middle of the box's foot, so wear shrinks it onto the ground.
  GameObject& skin = s.CreateObject("Skin", &o);
  skin.transform().SetLocalPosition(Vec3(w * 0.5f, 0.f, w * 0.5f));
  box.SkinSize_trans = &skin.transform();
  GameObject& body = s.CreateObject("Body", &skin);
  body.transform().SetLocalScale(Vec3(w - kBoxGap, h, w - kBoxGap));
  body.transform().SetLocalPosition(Vec3(0.f, h * 0.5f, 0.f));
  auto& mesh = body.AddComponent<MeshRenderer>();
  mesh.mesh = Mesh::Cube;
  mesh.texture = atlas;
  mesh.baseMapST = Vec4(kAtlasColumn, 1.f, kAtlasColumn * float(size - 1), 0.f);
  mesh.emission = Color(0.16f, 0.11f, 0.02f, 1.f) * float(size);
  // The hit pulse is the body's, apart from the skin's wear, so neither undoes the other.
  auto& bounce = body.AddComponent<Bounce>();
  bounce.WantSize = 1.16f;
  bounce._upSizeTime = 0.14f;
  box.bounce = &bounce;
  o.SetActive(false);
  grid.Box_list[size_t(size - 1)].NonSpawn_list.push_back(&box);
}

void BuildCells(Builder& b, GoldBox_manager& m) {
  Scene& s = b.s;
  GameObject& root = *b.world_roots[size_t(GameMode::GoldBox)];
  GameObject& spawn = s.CreateObject("Spawn", &root);
  spawn.transform().SetLocalPosition(Vec3(b.c.goldbox.spawn_x, 0.f, b.c.goldbox.spawn_z));
  m.Spawn_trans = &spawn.transform();
  TextureId atlas = s.textures().Id("goldbox_atlas");
  TextureId floor_tex = s.textures().Id("vault_floor");
  GameObject& pool = s.CreateObject("Cells", &root);
  static constexpr const char* kSizeNames[] = {"1x1", "2x2", "3x3"};
  for (int n = 0; n < b.c.goldbox.cell_pool; n++) {
    GameObject& cell = s.CreateObject("Cell" + std::to_string(n), &pool);
    auto& grid = cell.AddComponent<GoldBox_Grid>();
    GameObject& floor = s.CreateObject("Floor", &cell);
    floor.transform().SetLocalPosition(Vec3(5.f, 0.f, 5.f));
    floor.transform().SetLocalScale(Vec3(10.f, 1.f, 10.f));
    auto& floor_mesh = floor.AddComponent<MeshRenderer>();
    floor_mesh.mesh = Mesh::Quad;
    floor_mesh.texture = floor_tex;
    floor_mesh.color = Color(0.62f, 0.5f, 0.4f, 1.f);
    for (int size = 1; size <= 3; size++) {
      grid.Box_list[size_t(size - 1)].Size = kSizeNames[size - 1];
      for (int k = 0; k < b.c.goldbox.box_pool[size_t(size - 1)]; k++)
        BuildBox(b, cell, grid, size, k, atlas);
    }
    cell.SetActive(false);
    m.NonSpawned_Grid.push_back(&grid);
  }
}

void BuildHud(Builder& b, GoldBox_manager& m) {
  GameObject& screen = *b.screens[size_t(GameMode::GoldBox)];
  GameObject& hud = Fill(b.s, screen, "Hud");
  hud.transform().SetSiblingIndex(0);  // under the result popup
  GameObject& bar =
      Panel(b.s, hud, "Top", Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(1080.f, 230.f), Vec2(0.5f, 1.f)},
            palette::kHudBar, 0.f);
  bar.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, bar, "Chest", Box{Vec2(0.f, 1.f), Vec2(95.f, -95.f), Vec2(120.f)}, "goldbox:3");
  Label(b.s, bar, "Title",
        Box{Vec2(0.f, 1.f), Vec2(175.f, -62.f), Vec2(420.f, 64.f), Vec2(0.f, 0.5f)}, "골드 박스",
        52.f, palette::kGold, TextAlign::Left)
      .bold = true;
  Icon(b.s, bar, "GoldIcon", Box{Vec2(0.f, 1.f), Vec2(200.f, -135.f), Vec2(56.f)}, "icon:gold");
  m.RunGold_txt =
      &Label(b.s, bar, "Gold",
             Box{Vec2(0.f, 1.f), Vec2(240.f, -135.f), Vec2(400.f, 64.f), Vec2(0.f, 0.5f)}, "0",
             50.f, palette::kText, TextAlign::Left);
  m.RunGold_txt->bold = true;
  m.TimeLimit_txt = &Label(
      b.s, bar, "Time", Box{Vec2(1.f, 1.f), Vec2(-50.f, -90.f), Vec2(300.f, 90.f), Vec2(1.f, 0.5f)},
      "", 76.f, palette::kText, TextAlign::Right);
  m.TimeLimit_txt->bold = true;
  m.Limit_Slider =
      &Bar(b.s, bar, "TimeBar", Box{Vec2(0.5f, 0.f), Vec2(0.f, 38.f), Vec2(980.f, 34.f)},
           palette::kGold, 1.f);
}

void BuildEndPanel(Builder& b, GoldBox_manager& m) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::GoldBox)][popup::Result];
  // The run ends only through its leave button, which takes the player back to the mine.
  if (GameObject* close = frame.Find("Close")) close->SetActive(false);
  Icon(b.s, frame, "Chest", Box{Vec2(0.5f, 1.f), Vec2(0.f, -290.f), Vec2(240.f)}, "goldbox:3");
  Label(b.s, frame, "GoldLabel", Box{Vec2(0.5f, 1.f), Vec2(0.f, -450.f), Vec2(700.f, 56.f)},
        "획득한 골드", 42.f, palette::kTextDim);
  GameObject& gold_row =
      Node(b.s, frame, "GoldRow", Box{Vec2(0.5f, 1.f), Vec2(0.f, -525.f), Vec2(700.f, 80.f)});
  Icon(b.s, gold_row, "Icon", Box{Vec2(0.5f), Vec2(-200.f, 0.f), Vec2(72.f)}, "icon:gold");
  m.Gold_txt = &Label(b.s, gold_row, "Gold",
                      Box{Vec2(0.5f), Vec2(-150.f, 0.f), Vec2(450.f, 80.f), Vec2(0.f, 0.5f)}, "0",
                      66.f, palette::kGold, TextAlign::Left);
  m.Gold_txt->bold = true;

  GameObject& bonus =
      Panel(b.s, frame, "Bonus", Box{Vec2(0.5f, 0.f), Vec2(0.f, 330.f), Vec2(780.f, 150.f)},
            palette::kCard, 28.f);
  bonus.GetComponent<Image>()->raycastTarget = false;
  Label(b.s, bonus, "Label",
        Box{Vec2(0.f, 0.5f), Vec2(40.f, 28.f), Vec2(360.f, 50.f), Vec2(0.f, 0.5f)}, "보너스 x3",
        40.f, palette::kTextDim, TextAlign::Left);
  Icon(b.s, bonus, "Icon", Box{Vec2(0.f, 0.5f), Vec2(66.f, -30.f), Vec2(52.f)}, "icon:gold");
  m.BonusGold_txt =
      &Label(b.s, bonus, "Gold",
             Box{Vec2(0.f, 0.5f), Vec2(100.f, -30.f), Vec2(380.f, 60.f), Vec2(0.f, 0.5f)}, "0",
             50.f, palette::kGold, TextAlign::Left);
  m.BonusGold_txt->bold = true;
  GoldBox_manager* mp = &m;
  Button& take = MakeButton(b.s, bonus, "BonusButton",
                            Box{Vec2(1.f, 0.5f), Vec2(-150.f, 0.f), Vec2(260.f, 110.f)},
                            palette::kButtonGreen, "받기", 46.f, [mp] { mp->Bonus_View(); });
  take.gameObject()->AddComponent<SFX_BtnScript>();
  // A slow endless beat of the whole offer draws the eye to it; the button's own scale is its
  // press squash.
  Beat(bonus, 1.04f, 1.f);
  m.BonusBtn_obj = take.gameObject();
  m.Bonus_view = &TripleBonusPaid(b, frame, bonus, false);
  RevealInTurn(frame, {frame.Find("Chest"), frame.Find("GoldLabel"), &gold_row});
  MakeButton(b.s, frame, "Leave", Box{Vec2(0.5f, 0.f), Vec2(0.f, 130.f), Vec2(420.f, 130.f)},
             palette::kButton, "나가기", 52.f, [mp] { mp->Game_Exit(); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
}

void BuildEntry(Builder& b, GoldBox_manager& m) {
  GameObject& column = ChallengeColumn(b);
  GoldBox_manager* mp = &m;
  Button& entry =
      MakeButton(b.s, column, "GoldBox", ChallengeRow(1), Color(0.36f, 0.25f, 0.08f, 0.97f), "",
                 0.f, [mp] { mp->Game_Enter(); });
  entry.gameObject()->AddComponent<SFX_BtnScript>();
  GameObject& o = *entry.gameObject();
  // Laid out as the Infinite entry above it: icon and name inside the square, counter beside.
  Icon(b.s, o, "Icon", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(62.f)}, "goldbox:2");
  Label(b.s, o, "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 54.f), Vec2(136.f, 34.f)}, "골드 박스",
        27.f, palette::kGold)
      .bold = true;
  BuildTicketCounter(b, o, *m.ticket, BesideChallenge());
}

}  // namespace

void BuildGoldBox(Builder& b) {
  GoldBox_manager& m = *b.g.goldbox_m;
  m.TimeLimit_max = b.c.goldbox.time_limit;
  for (size_t s = 0; s < 3; s++) m.Gold_value[s] = b.c.goldbox.gold_value[s];
  BuildCells(b, m);
  BuildHud(b, m);
  BuildEndPanel(b, m);
  BuildEntry(b, m);
}

}  // namespace scene_build
