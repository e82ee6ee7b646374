// The progression interface: the upgrade cards on the Mine HUD, the weapon and reinforcement
// popups with their cards, and the rebirth popup with its overlay animation.
#include "progression/inforce_manager.h"
#include "progression/rebirth.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Used as the second entry of a weapon card's colors, after the normal card colour.
const Color kSelectedCard{0.42f, 0.34f, 0.12f, 1.f};
// At an alpha of 0.6, 40% of the card and picture beneath still shows through.
const Color kLockedShade{0.02f, 0.03f, 0.05f, 0.6f};

// The position names the left edge and vertical middle of the text, measured from the parent's top
// left corner, so y values are negative going down.
TextLabel& LeftLabel(Builder& b, GameObject& parent, const char* name, Vec2 at, Vec2 size,
                     std::string_view text, float font, Color color = palette::kText) {
  return Label(b.s, parent, name, Box{Vec2(0.f, 1.f), at, size, Vec2(0.f, 0.5f)}, text, font, color,
               TextAlign::Left);
}

// One weapon figure: a small dim caption on the left, the value right-aligned beside it.
TextLabel& StatLine(Builder& b, GameObject& stats, const char* name, std::string_view caption,
                    float down, Color color) {
  LeftLabel(b, stats, (std::string(name) + "Caption").c_str(), Vec2(0.f, -down), Vec2(130.f, 34.f),
            caption, 24.f, palette::kTextDim);
  // The value takes 126 units from the right and the caption 130 from the left, which together
  // fill the 256-unit Stats node exactly. Widening one means narrowing the other or widening the
  // node.
  return Label(b.s, stats, name,
               Box{Vec2(1.f, 1.f), Vec2(0.f, -down), Vec2(126.f, 34.f), Vec2(1.f, 0.5f)}, "", 27.f,
               color, TextAlign::Right);
}

// Builds one upgrade card and wires it both ways: the card gets its slot number and manager, and
// the manager and the row's panel get the card. The slot must be 0 to 2, as it indexes the three
// icons directly. Cards are 336 wide at steps of 350, so slots 0, 1 and 2 are centred at -350, 0
// and 350 with gaps of 14.
void BuildUpgradeCard(Builder& b, GameObject& row, int slot, IngameUpgrade_Panel& panel) {
  static constexpr const char* kIcons[] = {"icon:power", "buff", "coin_stack"};
  Upgrade_manager& m = *b.g.upgrade_m;
  GameObject& o = Panel(b.s, row, "Upgrade" + std::to_string(slot),
                        Box{Vec2(0.5f, 1.f), Vec2(-350.f + 350.f * float(slot), 0.f),
                            Vec2(336.f, 190.f), Vec2(0.5f, 1.f)},
                        palette::kCard, 24.f);
  auto& card = o.AddComponent<Ingame_Upgrade>();
  card.Slot_num = slot;
  card.upgrade_m = &m;
  Button& button = AddButton(o);
  button.AddOnClick([&card] { card.Click(); });
  // A click alone would not tell the card when a press begins; the down and up callbacks mark both
  // ends of it, which is what a held button needs.
  button.AddOnDown([&card] { card.Ingame_Upgrade_Btn_Down(); });
  button.AddOnUp([&card] { card.Ingame_Upgrade_Btn_Up(); });

  Icon(b.s, o, "Icon", Box{Vec2(0.f, 1.f), Vec2(58.f, -56.f), Vec2(76.f)}, kIcons[slot]);
  // The name is read once, at build time, so Upgrade_list must already hold an entry for this
  // slot.
  LeftLabel(b, o, "Name", Vec2(106.f, -38.f), Vec2(220.f, 44.f), m.Upgrade_list[size_t(slot)].Name,
            34.f)
      .bold = true;
  card.Lv_txt = &LeftLabel(b, o, "Lv", Vec2(106.f, -80.f), Vec2(220.f, 40.f), "Lv.0", 30.f,
                           palette::kTextDim);
  card.Price_txt = &Label(b.s, o, "Price", Box{Vec2(0.5f, 0.f), Vec2(0.f, 68.f), Vec2(320.f, 48.f)},
                          "", 38.f, palette::kGold);
  card.Price_txt->bold = true;
  // Kept apart from the label so that the normal price colour is still known after the label has
  // been recoloured.
  card.Price_color = palette::kGold;
  card.Fill = &Bar(b.s, o, "Fill", Box{Vec2(0.5f, 0.f), Vec2(0.f, 24.f), Vec2(300.f, 22.f)},
                   palette::kBarFill);
  // The indicator: a small arrow in the corner that pops in when a level is affordable.
  GameObject& ready = Panel(b.s, o, "Ready", Box{Vec2(1.f, 1.f), Vec2(-34.f, -34.f), Vec2(52.f)},
                            palette::kButtonGreen, 26.f);
  ready.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, ready, "Arrow", Box{Vec2(0.5f), Vec2(0.f), Vec2(38.f)}, "arrow");
  ready.AddComponent<BounceStart>();
  ready.SetActive(false);
  card.Upgrade_obj = &ready;
  // Stored by slot rather than appended, so the order in which the cards are built does not
  // matter. Both arrays refer to the same card.
  m.Upgrade_ui[size_t(slot)] = &card;
  panel.Upgrade_uis[size_t(slot)] = &card;
}

// Builds the card of weapon num with every state it can show, stacked in the same places; the
// pointers stored at the end let the card switch between them. There are two levels: Locked or
// Owned, and inside each the choices that apply to it.
void BuildWeaponCard(Builder& b, GameObject& frame, int num) {
  constexpr int kColumns = 3;
  Weapon_manager& m = *b.g.weapon_m;
  int rows = (int(m.weapons.size()) + kColumns - 1) / kColumns;
  // Three rows or fewer keep the full 420 units. Twelve weapons make 4 rows of 345, so h becomes
  // 331, and the parts sized from h shrink with it.
  float cell_h = std::min(420.f, 1380.f / float(std::max(rows, 1)));
  float h = cell_h - 14.f;
  // Weapon 7 goes to column 1, row 2: x is -316 + 316 = 0 and, at full height, y is -140 - 840 =
  // -980.
  int col = num % kColumns, row = num / kColumns;
  GameObject& o =
      Panel(b.s, frame, "Weapon" + std::to_string(num),
            Box{Vec2(0.5f, 1.f), Vec2(-316.f + 316.f * float(col), -140.f - cell_h * row),
                Vec2(300.f, h), Vec2(0.5f, 1.f)},
            palette::kCard, 22.f);
  auto& card = o.AddComponent<Weapon_Card>();
  // The panel's own image is kept because selection is shown by colouring the whole card: entry 0
  // of colors is the normal look, entry 1 the selected one.
  card.Panel_img = o.GetComponent<Image>();
  card.colors = {palette::kCard, kSelectedCard};
  card.Weapon_img =
      &Icon(b.s, o, "Icon", Box{Vec2(0.5f, 1.f), Vec2(-70.f, -h * 0.11f), Vec2(h * 0.2f)}, "");
  // A weapon not yet bought: its card and picture dimmed, a lock on the picture, its figures
  // drawn over the shade so that they read whole.
  GameObject& locked = Fill(b.s, o, "Locked");
  Panel(b.s, locked, "Shade", Box{Vec2(0.5f), Vec2(0.f), Vec2(300.f, h)}, kLockedShade, 22.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  Icon(b.s, locked, "Badge", Box{Vec2(0.5f, 1.f), Vec2(-30.f, -h * 0.17f), Vec2(h * 0.09f)},
       "lock");
  card.Lv_txt = &Label(b.s, o, "Lv", Box{Vec2(1.f, 1.f), Vec2(-70.f, -36.f), Vec2(130.f, 40.f)}, "",
                       30.f, palette::kTextDim);
  // Stats: damage, cooldown and blast radius, each under its caption so none is a bare number.
  GameObject& stats =
      Node(b.s, o, "Stats",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -h * 0.22f), Vec2(256.f, h * 0.27f), Vec2(0.5f, 1.f)});
  // The offsets are the middles of three equal bands of 0.09h, which fill the node's height of
  // 0.27h. A fourth figure would need a taller node or narrower bands.
  card.Damage_txt =
      &StatLine(b, stats, "Damage", "공격력", 0.045f * h, Color(1.f, 0.6f, 0.5f, 1.f));
  card.Speed_txt = &StatLine(b, stats, "Speed", "공격 속도", 0.135f * h, palette::kText);
  card.Boom_txt = &StatLine(b, stats, "Boom", "폭발 범위", 0.225f * h, palette::kText);

  // Bottom half: what the player can do with this weapon now.
  Box action{Vec2(0.5f, 0.f), Vec2(0.f, h * 0.14f + 4.f), Vec2(270.f, h * 0.24f)};
  // Action covers about 0.02h to 0.26h above the bottom edge, shifted up by 4, and upper covers
  // 0.3h to 0.5h. The stats end at 0.51h, so the three areas stay clear of one another as h
  // changes.
  Box upper{Vec2(0.5f, 0.f), Vec2(0.f, h * 0.4f), Vec2(270.f, h * 0.2f)};
  // Buy and Unbuyable are both children of Locked, so they vanish with it once the weapon is
  // owned. They use the same two areas, so only one of them should be active.
  GameObject& buyable = Fill(b.s, locked, "Buy");
  // Buying and upgrading call the same Weapon_upgrade method; the two buttons differ in their
  // place and price label, not in their action.
  Button& buy = MakeButton(b.s, buyable, "Button", action, palette::kButton, "", 0.f,
                           [&card] { card.Weapon_upgrade(); });
  card.Phrase_txt = &Label(b.s, *buy.gameObject(), "Price", Box{Vec2(0.5f), Vec2(0.f), action.size},
                           "", 34.f, palette::kText);
  card.Phrase_txt->bold = true;
  Label(b.s, buyable, "Text", upper, "구매 가능", 32.f, palette::kGold);
  GameObject& unbuyable = Fill(b.s, locked, "Unbuyable");
  Icon(b.s, unbuyable, "Lock", Box{Vec2(0.5f, 0.f), Vec2(0.f, h * 0.4f), Vec2(h * 0.16f)}, "lock");
  // The level is literal text and is not read from Weapon_manager, so a change to the unlocking
  // rule has to be repeated here.
  Label(b.s, unbuyable, "Text", action, "이전 무기 Lv.10", 28.f, palette::kTextDim);

  GameObject& owned = Fill(b.s, o, "Owned");
  Button& upgrade = MakeButton(b.s, owned, "Upgrade", action, palette::kButtonBlue, "", 0.f,
                               [&card] { card.Weapon_upgrade(); });
  card.Price_txt = &Label(b.s, *upgrade.gameObject(), "Price",
                          Box{Vec2(0.5f), Vec2(0.f), action.size}, "", 34.f, palette::kText);
  card.Price_txt->bold = true;
  // Takes the box of the Upgrade button, to stand in for it at the top level; Select and Selected
  // share the upper box in the same way.
  GameObject& max = Panel(b.s, owned, "Max", action, palette::kButtonGrey, 28.f);
  Label(b.s, max, "Text", Box{Vec2(0.5f), Vec2(0.f), action.size}, "MAX", 38.f, palette::kGold)
      .bold = true;
  Button& select = MakeButton(b.s, owned, "Select", upper, palette::kButtonGreen, "장착", 32.f,
                              [&card] { card.Weapon_select(); });
  GameObject& selected = Node(b.s, owned, "Selected", upper);
  Icon(b.s, selected, "Check", Box{Vec2(0.5f), Vec2(-70.f, 0.f), Vec2(40.f)}, "check");
  Label(b.s, selected, "Text", Box{Vec2(0.5f), Vec2(24.f, 0.f), Vec2(160.f, 44.f)}, "장착 중", 32.f,
        palette::kBarFill);

  card.Locked_obj = &locked;
  card.UnLocked_obj = &owned;
  card.Phrase_obj = &buyable;
  card.UnPhrase_obj = &unbuyable;
  card.Upgrade_obj = upgrade.gameObject();
  card.Max_obj = &max;
  card.Select_obj = select.gameObject();
  card.Selected_obj = &selected;
  // Appended, so the cards must be built in weapon order for list positions to match weapon
  // numbers.
  m.Weapon_cards.push_back(&card);
}

void BuildWeaponPopup(Builder& b) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Weapons];
  for (int n = 0; n < int(b.g.weapon_m->weapons.size()); n++) BuildWeaponCard(b, frame, n);
  auto& panel = frame.AddComponent<Weapon_Panel>();
  // Must follow the loop: taken earlier, the list would lack the cards built here.
  panel.cards = b.g.weapon_m->Weapon_cards;
}

// Builds one row per reinforcement stat. The icon and tint tables have six entries each and are
// indexed by the row, so raising kInforceCount above 6 means extending both. Rows are 186 high at
// steps of 200; the sixth starts at -1140 and ends at -1326.
void BuildInforcePopup(Builder& b) {
  static constexpr const char* kIcons[] = {"icon:power", "buff", "coin_stack",
                                           "star",       "ring", "arrow"};
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Inforce];
  Inforce_manager& m = *b.g.inforce_m;
  for (int j = 0; j < kInforceCount; j++) {
    GameObject& o = Panel(b.s, frame, "Stat" + std::to_string(j),
                          Box{Vec2(0.5f, 1.f), Vec2(0.f, -140.f - 200.f * float(j)),
                              Vec2(900.f, 186.f), Vec2(0.5f, 1.f)},
                          palette::kCard, 24.f);
    auto& card = o.AddComponent<Inforce_Card>();
    // Plain symbols are white; tint them so every row reads at a glance.
    static const Color kTints[] = {Color(1.f),
                                   Color(1.f),
                                   Color(1.f),
                                   Color(1.f),
                                   Color(1.f, 0.42f, 0.35f, 1.f),
                                   Color(0.45f, 0.85f, 1.f, 1.f)};
    Icon(b.s, o, "Icon", Box{Vec2(0.f, 0.5f), Vec2(80.f, 0.f), Vec2(100.f)}, kIcons[j]).color =
        kTints[j];
    card.Name_txt =
        &LeftLabel(b, o, "Name", Vec2(150.f, -50.f), Vec2(300.f, 50.f), "", 42.f, palette::kText);
    card.Name_txt->bold = true;
    card.Lv_txt =
        &LeftLabel(b, o, "Lv", Vec2(460.f, -50.f), Vec2(140.f, 44.f), "", 34.f, palette::kTextDim);
    card.Value_txt =
        &LeftLabel(b, o, "Value", Vec2(150.f, -128.f), Vec2(470.f, 48.f), "", 36.f, palette::kGold);
    // "now <sprite=0> next": an arrow between the values, where a coin would read as a price.
    card.Value_txt->spriteSheet = {"arrow"};
    Button& buy =
        MakeButton(b.s, o, "Buy", Box{Vec2(1.f, 0.5f), Vec2(-140.f, 0.f), Vec2(230.f, 120.f)},
                   palette::kButtonBlue, "", 0.f, [&card] { card.Inforce_Upgrade(); });
    card.Price_txt = &Label(b.s, *buy.gameObject(), "Price",
                            Box{Vec2(0.5f), Vec2(0.f), Vec2(230.f, 60.f)}, "", 38.f);
    card.Price_txt->bold = true;
    // The button's image is kept as well as its price, so that the card can recolour the button
    // itself.
    card.Buy_img = buy.gameObject()->GetComponent<Image>();
    m.Cards[size_t(j)] = &card;
  }
}

// Lays the exchange out from left to right: accumulated gold at -200, an arrow in the middle, the
// rubies received at 200. Both amounts start blank and are reached through the pointers stored in
// Rebirth.
void BuildRebirthPopup(Builder& b) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Rebirth];
  Rebirth& r = *b.g.rebirth;
  Icon(b.s, frame, "Icon", Box{Vec2(0.5f, 1.f), Vec2(0.f, -250.f), Vec2(200.f)}, "rebirth");
  Label(b.s, frame, "About", Box{Vec2(0.5f, 1.f), Vec2(0.f, -420.f), Vec2(800.f, 110.f)},
        "누적 골드를 루비로 바꿉니다.\n골드와 업그레이드는 처음으로 돌아갑니다.", 34.f,
        palette::kTextDim);
  Label(b.s, frame, "AccumLabel", Box{Vec2(0.5f, 1.f), Vec2(-200.f, -540.f), Vec2(340.f, 50.f)},
        "누적 골드", 36.f, palette::kTextDim);
  r.AccumGold_txt =
      &Label(b.s, frame, "AccumGold", Box{Vec2(0.5f, 1.f), Vec2(-200.f, -610.f), Vec2(380.f, 70.f)},
             "", 50.f, palette::kGold);
  r.AccumGold_txt->bold = true;
  Icon(b.s, frame, "Arrow", Box{Vec2(0.5f, 1.f), Vec2(0.f, -590.f), Vec2(60.f)}, "arrow");
  Label(b.s, frame, "RubyLabel", Box{Vec2(0.5f, 1.f), Vec2(200.f, -540.f), Vec2(340.f, 50.f)},
        "받는 루비", 36.f, palette::kTextDim);
  r.RebirthRuby_txt = &Label(b.s, frame, "RebirthRuby",
                             Box{Vec2(0.5f, 1.f), Vec2(200.f, -610.f), Vec2(380.f, 70.f)}, "", 50.f,
                             Color(1.f, 0.45f, 0.55f, 1.f));
  r.RebirthRuby_txt->bold = true;
  Rebirth* rp = &r;
  MakeButton(b.s, frame, "Start", Box{Vec2(0.5f, 0.f), Vec2(-200.f, 150.f), Vec2(360.f, 150.f)},
             palette::kButton, "환생", 54.f, [rp] { rp->Rebirth_Start(); });
  // The two buttons take different paths: the left one calls Rebirth_Start directly, while this
  // one, offering the triple reward, goes through View_AD.
  Button& ad =
      MakeButton(b.s, frame, "Triple", Box{Vec2(0.5f, 0.f), Vec2(200.f, 150.f), Vec2(360.f, 150.f)},
                 palette::kButtonGreen, "", 0.f, [rp] { rp->View_AD(); });
  Label(b.s, *ad.gameObject(), "Label", Box{Vec2(0.5f), Vec2(0.f), Vec2(360.f, 70.f)},
        "보상 3배 환생", 42.f)
      .bold = true;
}

// The overlay shown during the rebirth: everything else is hidden behind it and its pictures
// pop in one after another.
void BuildRebirthOverlay(Builder& b) {
  Rebirth& r = *b.g.rebirth;
  // Parented to the canvas rather than to a screen, so it can cover more than the Mine screen.
  // Siblings added to the canvas after it would be drawn over it.
  GameObject& o = Fill(b.s, *b.canvas, "RebirthAnim");
  o.AddComponent<Image>().color = Color(0.03f, 0.02f, 0.08f, 0.92f);
  struct Pop {
    const char* name;
    const char* sprite;
    Vec2 at;
    float size, grow_time;  // staggered grow times read as one sequence
  };
  // The order is also the drawing order. Ring and Symbol share a centre, so the 620-unit ring has
  // to come before the 380-unit symbol to lie behind it.
  static constexpr Pop kPops[] = {{"Ring", "ring", {0.f, 120.f}, 620.f, 0.25f},
                                  {"Symbol", "rebirth", {0.f, 120.f}, 380.f, 0.45f},
                                  {"Ruby", "icon:ruby", {0.f, -260.f}, 150.f, 0.7f}};
  for (const Pop& p : kPops) {
    Image& img = Icon(b.s, o, p.name, Box{Vec2(0.5f), p.at, Vec2(p.size)}, p.sprite);
    // The string_view makes this compare characters; a bare == on two const char pointers would
    // compare addresses.
    if (std::string_view(p.sprite) == "ring") img.color = Color(0.75f, 0.55f, 1.f, 0.9f);
    auto& pop = img.gameObject()->AddComponent<BounceStart>();
    pop._upSizeTime = p.grow_time;
    // Appended in table order, so on an empty list the ring is at 0, the symbol at 1 and the ruby
    // at 2.
    r.Img_trans.push_back(&img.gameObject()->transform());
  }
  Label(b.s, o, "Text", Box{Vec2(0.5f), Vec2(0.f, -420.f), Vec2(800.f, 100.f)}, "환생 중...", 64.f,
        palette::kGold)
      .bold = true;
  o.SetActive(false);
  r.RebirthAnim_obj = &o;
}

}  // namespace

// Needs b.mine_hud, so BuildMineHud comes first. The row hangs at -192, 12 units under the
// 180-unit top bar, and ends at -382, just above the first menu button, whose top edge is at -402.
void BuildUpgradeHud(Builder& b) {
  GameObject& hud = *b.mine_hud;
  GameObject& row =
      Node(b.s, hud, "Upgrades",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -192.f), Vec2(1060.f, 190.f), Vec2(0.5f, 1.f)});
  auto& panel = row.AddComponent<IngameUpgrade_Panel>();
  // The three slots match the icon table and the positions in BuildUpgradeCard; a fourth would
  // read past the icons.
  for (int slot = 0; slot < 3; slot++) BuildUpgradeCard(b, row, slot, panel);
}

// The weapon list must be loaded before this runs, because the number of weapon cards and their
// height are taken from it once.
void BuildProgressionPopups(Builder& b) {
  BuildWeaponPopup(b);
  BuildInforcePopup(b);
  BuildRebirthPopup(b);
}

// Kept separate from the popups because the overlay hangs on the canvas, where the moment of
// building decides what it covers.
void BuildRebirthAnimation(Builder& b) { BuildRebirthOverlay(b); }

}  // namespace scene_build
