// The Mine screen: the HUD with currencies, power and the menu, and the mine selection and ore
// collection popups.
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "drones/shop_manager.h"
#include "progression/power_display.h"
#include "progression/rebirth.h"
#include "progression/weapon_manager.h"
#include "scene/builder.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Places an icon and its number as a pair and returns the label, so that the caller can keep its
// address in a component. The label starts 48 units right of the icon's centre; the 64-unit icon
// reaches 32 of them, which leaves a gap of 16. The text reads "0" until something writes to it.
TextLabel& Amount(Builder& b, GameObject& parent, const char* name, const char* icon, Vec2 at,
                  float width) {
  Icon(b.s, parent, std::string(name) + "Icon", Box{Vec2(0.f, 1.f), at, Vec2(64.f)}, icon);
  TextLabel& t =
      Label(b.s, parent, name,
            Box{Vec2(0.f, 1.f), at + Vec2(48.f, 0.f), Vec2(width, 70.f), Vec2(0.f, 0.5f)}, "0",
            50.f, palette::kText, TextAlign::Left);
  t.bold = true;
  return t;
}

// Rows step down by 150 from -470, so row 0 sits at -470 and row 6 at -1370. ChallengeRow uses the
// same figures on the left edge, so change both together to keep the two columns level.
void MenuButton(Builder& b, GameObject& parent, const char* name, const char* text,
                const char* icon, int row, std::function<void()> on_click) {
  Button& btn = MakeButton(
      b.s, parent, name, Box{Vec2(1.f, 1.f), Vec2(-85.f, -470.f - 150.f * float(row)), Vec2(136.f)},
      palette::kPanel, "", 0.f, std::move(on_click));
  btn.gameObject()->AddComponent<SFX_BtnScript>();
  Icon(b.s, *btn.gameObject(), "Icon", Box{Vec2(0.5f), Vec2(0.f, 14.f), Vec2(76.f)}, icon);
  Label(b.s, *btn.gameObject(), "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 20.f), Vec2(136.f, 40.f)},
        text, 30.f)
      .bold = true;
}

// Lays out the mine selection list. Names, power figures and lock states stay blank here; the
// pointers stored in each Mine_Card are what lets them be filled in later.
void BuildMineCards(Builder& b, GameObject& frame) {
  Mine_manager& mine = *b.g.mine_m;
  int count = b.c.mineCount();
  // Cards shrink once the list would outgrow 1330 units: 10 mines keep the full 122, while 14 get
  // 95 each. The max keeps the divisor above zero when there are no mines, in which case the loop
  // builds nothing.
  float card_h = std::min(122.f, 1330.f / float(std::max(count, 1)));
  for (int j = 0; j < count; j++) {
    GameObject& o = Panel(b.s, frame, "Mine" + std::to_string(j),
                          Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f - card_h * float(j)),
                              Vec2(920.f, card_h - 12.f), Vec2(0.5f, 1.f)},
                          palette::kCard, 22.f);
    // The click callback and Mine_manager both hold on to this component after the loop moves on,
    // so it must stay at the same address for as long as they use it.
    auto& card = o.AddComponent<Mine_Card>();
    // The visible height is 12 less than the step between cards, which is the gap the list shows:
    // 110 out of 122 at full size.
    float h = card_h - 12.f;
    card.Ore_img.push_back(
        &Icon(b.s, o, "Ore", Box{Vec2(0.f, 0.5f), Vec2(70.f, 0.f), Vec2(h - 16.f)}, ""));
    card.Name_txt = &Label(
        b.s, o, "Name", Box{Vec2(0.f, 0.5f), Vec2(140.f, 16.f), Vec2(420.f, 50.f), Vec2(0.f, 0.5f)},
        "", 42.f, palette::kText, TextAlign::Left);
    card.Name_txt->bold = true;
    Icon(b.s, o, "PowerIcon", Box{Vec2(0.f, 0.5f), Vec2(160.f, -26.f), Vec2(40.f)}, "icon:power");
    card.Power_txt =
        &Label(b.s, o, "Power",
               Box{Vec2(0.f, 0.5f), Vec2(186.f, -26.f), Vec2(360.f, 44.f), Vec2(0.f, 0.5f)}, "",
               36.f, palette::kTextDim, TextAlign::Left);
    // Locked and Unlocked take the same box at the card's right side, so they are alternatives;
    // with both active they would overlap.
    GameObject& locked =
        Node(b.s, o, "Locked", Box{Vec2(1.f, 0.5f), Vec2(-130.f, 0.f), Vec2(220.f, h - 20.f)});
    Icon(b.s, locked, "Lock", Box{Vec2(0.5f), Vec2(-60.f, 0.f), Vec2(56.f)}, "lock");
    Label(b.s, locked, "Text", Box{Vec2(0.5f), Vec2(30.f, 0.f), Vec2(130.f, 50.f)}, "잠김", 38.f,
          palette::kTextDim);
    GameObject& unlocked =
        Node(b.s, o, "Unlocked", Box{Vec2(1.f, 0.5f), Vec2(-130.f, 0.f), Vec2(220.f, h - 20.f)});
    Button& enter =
        MakeButton(b.s, unlocked, "Enter", Box{Vec2(0.5f), Vec2(0.f), Vec2(200.f, h - 28.f)},
                   palette::kButtonGreen, "입장", 40.f, [&card] { card.Mine_Enter(); });
    enter.gameObject()->AddComponent<SFX_BtnScript>();
    // Shares its box with the Enter button in the same way. Both are children of Unlocked, so
    // hiding that node hides whichever of them is showing.
    GameObject& entered =
        Node(b.s, unlocked, "Current", Box{Vec2(0.5f), Vec2(0.f), Vec2(200.f, h - 28.f)});
    Label(b.s, entered, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(200.f, 50.f)}, "현재 광산", 36.f,
          palette::kGold);
    card.Locked_obj = &locked;
    card.Unlocked_obj = &unlocked;
    card.Enter_obj = enter.gameObject();
    card.Entered_obj = &entered;
    // Cards are appended in mine order, so on a list that starts empty the index of a card equals
    // the index of its mine.
    mine.Mine_cards.push_back(&card);
  }
}

// Builds the single detail panel shared by the whole collection. Its labels are stored in
// Mine_manager rather than in a card, so showing another ore means rewriting the same labels.
void BuildSampleDetail(Builder& b, GameObject& frame) {
  Mine_manager& mine = *b.g.mine_m;
  GameObject& panel =
      Panel(b.s, frame, "Detail", Box{Vec2(0.5f), Vec2(0.f, -60.f), Vec2(820.f, 760.f)},
            palette::kPanelLight, 30.f);
  mine.SampleOre_img.push_back(
      &Icon(b.s, panel, "Ore", Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(200.f)}, ""));
  mine.Name_txt =
      &Label(b.s, panel, "Name", Box{Vec2(0.5f, 1.f), Vec2(0.f, -300.f), Vec2(700.f, 70.f)}, "",
             56.f, palette::kGold);
  mine.Name_txt->bold = true;
  mine.Num_txt = &Label(b.s, panel, "Num",
                        Box{Vec2(0.f, 1.f), Vec2(40.f, -60.f), Vec2(160.f, 50.f), Vec2(0.f, 0.5f)},
                        "", 40.f, palette::kTextDim, TextAlign::Left);
  Label(b.s, panel, "HealthLabel", Box{Vec2(0.5f, 1.f), Vec2(-170.f, -400.f), Vec2(300.f, 56.f)},
        "체력", 40.f, palette::kTextDim);
  mine.Health_txt = &Label(b.s, panel, "Health",
                           Box{Vec2(0.5f, 1.f), Vec2(170.f, -400.f), Vec2(340.f, 56.f)}, "", 44.f);
  Label(b.s, panel, "GoldLabel", Box{Vec2(0.5f, 1.f), Vec2(-170.f, -470.f), Vec2(300.f, 56.f)},
        "골드", 40.f, palette::kTextDim);
  mine.Gold_txt =
      &Label(b.s, panel, "Gold", Box{Vec2(0.5f, 1.f), Vec2(170.f, -470.f), Vec2(340.f, 56.f)}, "",
             44.f, palette::kGold);
  mine.Accum_txt = &Label(b.s, panel, "Accum",
                          Box{Vec2(0.5f, 1.f), Vec2(0.f, -560.f), Vec2(700.f, 56.f)}, "", 42.f);
  // The callback runs long after this function has returned, so it captures its own copy of the
  // pointer.
  GameObject* p = &panel;
  MakeButton(b.s, panel, "Close", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(300.f, 110.f)},
             palette::kButtonGrey, "닫기", 44.f, [p] { p->SetActive(false); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
  panel.SetActive(false);
  mine.SamplePanel_obj = &panel;
}

// Builds the ore collection as a grid five cards wide, one Ore_Sample for each entry of b.c.ores,
// then the detail panel above it.
void BuildCollection(Builder& b, GameObject& frame) {
  Mine_manager& mine = *b.g.mine_m;
  constexpr int kColumns = 5;
  int kinds = int(b.c.ores.size());
  // Rounds up so that a part-filled last row counts: 23 kinds give 27 / 5 = 5 rows, and 0 kinds
  // give 0.
  int rows = (kinds + kColumns - 1) / kColumns;
  // Up to 7 rows keep the full 200 units; 8 rows shrink to 177.5 so that the grid stays within
  // 1420.
  float cell_h = std::min(200.f, 1420.f / float(std::max(rows, 1)));
  for (int n = 0; n < kinds; n++) {
    // Fills left to right, then down. Ore 7 lands in column 2, row 1: x is -384 + 384 = 0 and, at
    // full height, y is -150 - 200 = -350.
    int col = n % kColumns, row = n / kColumns;
    GameObject& o =
        Panel(b.s, frame, "Sample" + std::to_string(n),
              Box{Vec2(0.5f, 1.f), Vec2(-384.f + 192.f * float(col), -150.f - cell_h * float(row)),
                  Vec2(180.f, cell_h - 10.f), Vec2(0.5f, 1.f)},
              palette::kCard, 20.f);
    auto& card = o.AddComponent<Ore_Sample>();
    // The card panel itself is the button, so a tap anywhere on the cell reaches Touch.
    Button& button = AddButton(o);
    button.AddOnClick([&card] { card.Touch(); });
    float h = cell_h - 10.f;
    card.ore_img =
        &Icon(b.s, o, "Ore", Box{Vec2(0.5f, 1.f), Vec2(0.f, -h * 0.36f), Vec2(h * 0.5f)}, "");
    card.OreNum_txt =
        &Label(b.s, o, "Num", Box{Vec2(0.f, 1.f), Vec2(30.f, -24.f), Vec2(60.f, 36.f)}, "", 28.f,
               palette::kTextDim);
    // Slider, Reward and RewardGet sit at the same spot on the card's bottom edge, so only one of
    // them should be active at a time.
    GameObject& slider =
        Node(b.s, o, "Slider", Box{Vec2(0.5f, 0.f), Vec2(0.f, 34.f), Vec2(160.f, 44.f)});
    card.Fill =
        &Bar(b.s, slider, "Fill", Box{Vec2(0.5f), Vec2(0.f), Vec2(156.f, 36.f)}, palette::kBarFill);
    card.Accum_txt =
        &Label(b.s, slider, "Accum", Box{Vec2(0.5f), Vec2(0.f), Vec2(156.f, 36.f)}, "0", 28.f);
    GameObject& reward =
        Panel(b.s, o, "Reward", Box{Vec2(0.5f, 0.f), Vec2(0.f, 34.f), Vec2(160.f, 48.f)},
              palette::kButton, 24.f);
    // The badge lies on top of the card's button; with its raycast off, it does not take the tap
    // meant for the card.
    reward.GetComponent<Image>()->raycastTarget = false;
    Label(b.s, reward, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(160.f, 44.f)}, "<sprite=1>100", 30.f,
          palette::kTextDark)
        .outline = Color(0.f);
    GameObject& got =
        Node(b.s, o, "RewardGet", Box{Vec2(0.5f, 0.f), Vec2(0.f, 34.f), Vec2(160.f, 48.f)});
    Icon(b.s, got, "Check", Box{Vec2(0.5f), Vec2(-50.f, 0.f), Vec2(40.f)}, "check");
    Label(b.s, got, "Text", Box{Vec2(0.5f), Vec2(20.f, 0.f), Vec2(110.f, 44.f)}, "완료", 30.f,
          palette::kBarFill);
    card.Slider_obj = &slider;
    card.Reward_obj = &reward;
    card.RewardGet_obj = &got;
    mine.OreSample_list.push_back(&card);
  }
  // Built after the cells because later siblings are drawn over earlier ones; built first, the
  // panel would open behind the grid.
  BuildSampleDetail(b, frame);
}

}  // namespace

// Returns the column, creating it on the first call, so separate builders can add rows to one node
// in either order. BuildMineHud must have run before, since b.mine_hud is dereferenced without a
// check.
GameObject& ChallengeColumn(Builder& b) {
  if (GameObject* column = b.mine_hud->Find("Challenges")) return *column;
  return Fill(b.s, *b.mine_hud, "Challenges");
}

// Mirrors the menu's rows on the left edge: row 3 gives y = -470 - 450 = -920.
Box ChallengeRow(int row) {
  return Box{Vec2(0.f, 1.f), Vec2(85.f, -470.f - 150.f * float(row)), Vec2(136.f)};
}

// Meant for a child of a ChallengeRow node: it starts 12 units past the right edge and covers
// heights 6 to 70 of the 136. The box is returned by value, so a caller can widen its own copy.
Box BesideChallenge() {
  // Level with the button's lower part: inside the row's band, clear of the rows around it.
  return Box{Vec2(1.f, 0.f), Vec2(12.f, 6.f), Vec2(196.f, 64.f), Vec2(0.f)};
}

// Sets b.mine_hud, which ChallengeColumn and BuildUpgradeHud read, so it has to run before them.
// The managers it uses must already be in b.g, because their pointers are copied into the menu
// callbacks here.
void BuildMineHud(Builder& b) {
  GameObject& screen = *b.screens[0];
  GameObject& hud = Fill(b.s, screen, "Hud");
  // Drawn first, so that every popup of the screen covers it.
  hud.transform().SetSiblingIndex(0);
  b.mine_hud = &hud;
  GameObject& bar =
      Panel(b.s, hud, "Top", Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(1080.f, 180.f), Vec2(0.5f, 1.f)},
            palette::kHudBar, 0.f);
  bar.GetComponent<Image>()->raycastTarget = false;
  auto& currency = bar.AddComponent<Currency>();
  currency.Gold_txt = &Amount(b, bar, "Gold", "icon:gold", Vec2(50.f, -52.f), 330.f);
  currency.Ruby_txt = &Amount(b, bar, "Ruby", "icon:ruby", Vec2(430.f, -52.f), 260.f);
  currency.Dia_txt = &Amount(b, bar, "Dia", "icon:dia", Vec2(760.f, -52.f), 260.f);
  auto& power = bar.AddComponent<Power>();
  power.Power_txt = &Amount(b, bar, "Power", "icon:power", Vec2(50.f, -128.f), 380.f);
  power.Power_txt->color = Color(1.f, 0.55f, 0.45f, 1.f);
  // Power and the game manager point at one and the same label, so whatever either writes replaces
  // the other's text.
  b.g.gamemanager->Power_txt = power.Power_txt;
  // Shares the lower line of the bar with the power figure, whose label ends at x = 478 while this
  // one begins at 480; widening either makes them overlap.
  TextLabel& mine_name =
      Label(b.s, bar, "MineName",
            Box{Vec2(1.f, 1.f), Vec2(-40.f, -128.f), Vec2(560.f, 60.f), Vec2(1.f, 0.5f)}, "", 44.f,
            palette::kGold, TextAlign::Right);
  mine_name.bold = true;
  b.g.mine_m->MineName_txt = &mine_name;

  GameObject& menu = Fill(b.s, hud, "Menu");
  // The callbacks outlive this call, so they capture plain manager pointers instead of the
  // builder.
  Mine_manager* mine = b.g.mine_m;
  UI_manager* ui = b.g.ui_m;
  MenuButton(b, menu, "Mines", "광산", "ore:3", 0, [mine] { mine->MinePanel_Open(); });
  Weapon_manager* weapon = b.g.weapon_m;
  MenuButton(b, menu, "Weapons", "무기", "weapon:0", 1, [weapon] { weapon->Panel_Open(); });
  // This entry opens its popup by index through UI_manager; the other entries call an opening
  // method of their own manager.
  MenuButton(b, menu, "Inforce", "강화", "gear", 2, [ui] { ui->MinePopup_Open(popup::Inforce); });
  Rebirth* rebirth = b.g.rebirth;
  MenuButton(b, menu, "Rebirth", "환생", "rebirth", 3, [rebirth] { rebirth->RebirthPanel_Open(); });
  MenuButton(b, menu, "Collection", "도감", "ore:9", 4, [mine] { mine->SamplePanel_Open(); });
  Drone_manager* drone = b.g.drone_m;
  MenuButton(b, menu, "Drones", "드론", "drone:7", 5, [drone] { drone->Drone_Panel_Open(); });
  Shop_manager* shop = b.g.shop_m;
  MenuButton(b, menu, "Shop", "상점", "icon:dia", 6, [shop] { shop->DronePane_Open(); });
}

// Fills frames that must already exist in b.popup_frames for the Mine mode.
void BuildMinePopups(Builder& b) {
  BuildMineCards(b, *b.popup_frames[size_t(GameMode::Mine)][popup::MineSelect]);
  BuildCollection(b, *b.popup_frames[size_t(GameMode::Mine)][popup::Collection]);
}

}  // namespace scene_build
