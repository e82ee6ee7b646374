// The drone interface: the drone screen with its five slots, the inventory of cards in pages
// by grade, the information panel, the slot picker, and the draw shop with its result panel.
#include <cstdio>

#include "drones/drone_manager.h"
#include "drones/drone_views.h"
#include "drones/shop_manager.h"
#include "progression/price_look.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Indexed by grade number, in the same order as drone_kinds::kGrades: grade names, tabs and tab
// labels read it by that index, and the shop takes entry 3 for its second section's title. The
// list names five colours, so adding a grade means adding a colour here too.
const Color kGradeColors[drone_kinds::kGradeCount] = {
    Color(0.84f, 0.87f, 0.9f, 1.f), Color(0.45f, 0.9f, 0.5f, 1.f), Color(0.45f, 0.75f, 1.f, 1.f),
    Color(0.82f, 0.55f, 1.f, 1.f), Color(1.f, 0.72f, 0.2f, 1.f)};
const Color kShade{0.02f, 0.03f, 0.05f, 0.72f};
// Panels laid over the drone screen and the shop hide what is under them completely.
const Color kOverPanel{palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 1.f};

// An opaque panel over a popup's frame with a title bar of its own; `width` is the frame's.
GameObject& OverPanel(Builder& b, GameObject& frame, const char* name, std::string_view title,
                      float width) {
  // The frame must already have its final size, because the pattern copies sizeDelta once, at
  // build time. The title's centre at -65 is half of the bar's 130, which keeps it in the middle
  // of the bar. The panel is returned still active; both callers fill it and then hide it.
  GameObject& panel = Fill(b.s, frame, name);
  panel.AddComponent<Image>().color = kOverPanel;
  panel.GetComponent<Image>()->cornerRadius = 36.f;
  panel.AddComponent<BounceStart>();
  ScrollingPattern(b.s, panel, frame.GetComponent<RectTransform>()->sizeDelta, 36.f);
  Panel(b.s, panel, "TitleBar",
        Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(width, 130.f), Vec2(0.5f, 1.f)}, palette::kPanelLight,
        36.f);
  Label(b.s, panel, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -65.f), Vec2(700.f, 100.f)}, title,
        56.f, palette::kGold)
      .bold = true;
  return panel;
}
const Color kSlotBack{0.1f, 0.12f, 0.17f, 1.f};
const Color kDamageBar{1.f, 0.45f, 0.38f, 1.f};
const Color kSpeedBar{0.35f, 0.78f, 1.f, 1.f};

// Anchors text to the parent's top left corner with the pivot at the middle of its left edge. So
// `at.x` is where the text starts and `at.y` is the centre line of the row, negative going down.
// Captions, bars and values given the same y therefore line up even when their heights differ.
TextLabel& LeftText(Builder& b, GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                    std::string_view text, float font, Color color = palette::kText) {
  return Label(b.s, parent, name, Box{Vec2(0.f, 1.f), at, size, Vec2(0.f, 0.5f)}, text, font, color,
               TextAlign::Left);
}

// A plain node that takes no touches; markers and layers are built from these.
GameObject& Group(Builder& b, GameObject& parent, const std::string& name, const Box& box) {
  return Node(b.s, parent, name, box);
}

// One marker per star count, each a row of that many stars, centred on `box`.
std::vector<GameObject*> StarMarkers(Builder& b, GameObject& parent, const Box& box, float star) {
  // The index is the star value counted from zero, so marker 0 holds one star and marker 2 holds
  // three. All markers share one box and are left active, so the view that receives the list has
  // to show just the one it needs.
  std::vector<GameObject*> markers;
  for (int s = 0; s < drone_kinds::kStarCount; s++) {
    GameObject& m = Group(b, parent, "Star" + std::to_string(s), box);
    for (int i = 0; i <= s; i++) {
      // Centres the row on the marker with a gap of a twentieth of a star. For s = 2 and star = 30
      // the three icons land at -31.5, 0 and 31.5; for s = 1 they land at -15.75 and 15.75.
      float x = (float(i) - float(s) * 0.5f) * star * 1.05f;
      Icon(b.s, m, "S" + std::to_string(i), Box{Vec2(0.5f), Vec2(x, 0.f), Vec2(star)}, "star");
    }
    markers.push_back(&m);
  }
  return markers;
}

// The grade names, each in its grade's colour.
std::vector<GameObject*> GradeMarkers(Builder& b, GameObject& parent, const Box& box, float font,
                                      TextAlign align) {
  // The labels lie on top of each other in one box, and the position in the returned list is the
  // grade number, so a view can pick one by grade.
  std::vector<GameObject*> markers;
  for (int g = 0; g < drone_kinds::kGradeCount; g++) {
    TextLabel& t = Label(b.s, parent, "Grade" + std::to_string(g), box,
                         drone_kinds::kGrades[g].name, font, kGradeColors[g], align);
    t.bold = true;
    markers.push_back(t.gameObject());
  }
  return markers;
}

// The member pointer chooses which text of the type table is printed: the slots pass `name`, while
// the narrow inventory and result cards pass `short_name`. The returned list follows the order of
// kTypes, whereas the node names use the type's own value, so indexing the list by type holds only
// while the table is in the order of those values.
std::vector<GameObject*> TypeMarkers(Builder& b, GameObject& parent, const Box& box, float font,
                                     const char* drone_kinds::TypeRow::*name, TextAlign align) {
  std::vector<GameObject*> markers;
  for (const drone_kinds::TypeRow& type : drone_kinds::kTypes) {
    markers.push_back(Label(b.s, parent, "Type" + std::to_string(int(type.type)), box, type.*name,
                            font, palette::kText, align)
                          .gameObject());
  }
  return markers;
}

// Caption, bar and value text of the three drone figures, one row each from `top` down.
struct FigureRows {
  // Merely carries pointers from Figures to the caller, which copies them into its view. Entries
  // of `texts` are 0 for power, 1 for speed and 2 for blast radius.
  drone_view::Bars bars;
  std::array<TextLabel*, 3> texts{};
};

// Lays out caption, bar and value from the font size, so one function serves the slots, the picker
// and the information panel. In a slot (left 244, bar 230, font 28) the bar runs from 378.4 to
// 608.4 and the value from 622.4 to 740, just short of the buttons that begin at 765. A larger
// font or bar there would run into them.
FigureRows Figures(Builder& b, GameObject& parent, float left, float top, float step,
                   float bar_width, float font) {
  static constexpr const char* kCaptions[] = {"공격력", "공격 속도", "폭발 범위"};
  static constexpr const char* kNames[] = {"Power", "Speed", "Boom"};
  const Color colors[] = {kDamageBar, kSpeedBar, palette::kGold};
  FigureRows rows;
  std::array<FillBar*, 3> fills{};
  for (int i = 0; i < 3; i++) {
    float y = top - step * float(i);
    std::string name = kNames[i];
    LeftText(b, parent, name + "Caption", Vec2(left, y), Vec2(font * 4.6f, font * 1.3f),
             kCaptions[i], font, palette::kTextDim);
    float bar_left = left + font * 4.8f;
    fills[size_t(i)] =
        &Bar(b.s, parent, name + "Fill",
             Box{Vec2(0.f, 1.f), Vec2(bar_left, y), Vec2(bar_width, font * 0.62f), Vec2(0.f, 0.5f)},
             colors[i]);
    rows.texts[size_t(i)] = &LeftText(b, parent, name, Vec2(bar_left + bar_width + 14.f, y),
                                      Vec2(font * 4.2f, font * 1.3f), "", font);
    rows.texts[size_t(i)]->bold = true;
  }
  // Filled by position, so the members of Bars must stand in the order of kCaptions: power, speed,
  // radius.
  rows.bars = {fills[0], fills[1], fills[2]};
  return rows;
}

// What both slot views show of a slot: the locked and empty layers and the drone's face with
// its figures. Returns the layer that holds the face.
GameObject& SlotFace(Builder& b, GameObject& row, Drone_SlotView& view, Vec2 size, int slot) {
  // Empty, Locked and Selected each fill the whole row, and all three are left active here; the
  // view gets a pointer to each so that it can show the one that fits the slot's state. Figures
  // are not set here because the two callers use different sizes; they add them to the returned
  // layer, which makes them appear and vanish with the face.
  GameObject& empty = Fill(b.s, row, "Empty");
  Icon(b.s, empty, "Ring",
       Box{Vec2(0.f, 0.5f), Vec2(size.y * 0.5f + 10.f, 0.f), Vec2(size.y - 50.f)}, "ring")
      .color = Color(1.f, 1.f, 1.f, 0.25f);
  // Slots count from 0 in code and from 1 on screen. LeftText hangs from the top edge, so minus
  // half the row's height puts the line in the vertical middle.
  LeftText(b, empty, "Text", Vec2(size.y + 30.f, -size.y * 0.5f), Vec2(380.f, 60.f),
           "슬롯 " + std::to_string(slot + 1) + " · 비어 있음", 38.f, palette::kTextDim);

  GameObject& locked = Fill(b.s, row, "Locked");
  // The shade covers the whole row, so it is taken out of touch testing; in the picker the row
  // beneath it is itself the button.
  Panel(b.s, locked, "Shade", Box{Vec2(0.5f), Vec2(0.f), size}, kShade, 24.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  Icon(b.s, locked, "Lock", Box{Vec2(0.f, 0.5f), Vec2(size.y * 0.5f + 10.f, 0.f), Vec2(90.f)},
       "lock");
  LeftText(b, locked, "Text", Vec2(size.y + 30.f, -size.y * 0.5f), Vec2(380.f, 60.f),
           "슬롯 " + std::to_string(slot + 1) + " · 잠김", 38.f, palette::kTextDim);

  GameObject& selected = Fill(b.s, row, "Selected");
  // The picture follows the row's height: 180 wide in a 220 row, centred at x = 120 and so
  // spanning 30 to 210. The text column starts at 244, clear of it. In the picker's 200 row the
  // same sums give 30 to 190 and 224.
  float pic = size.y - 40.f;
  view.Drone_img = &Icon(b.s, selected, "Drone",
                         Box{Vec2(0.f, 0.5f), Vec2(size.y * 0.5f + 10.f, 0.f), Vec2(pic)}, "");
  view.Degree_img =
      &Icon(b.s, selected, "Badge", Box{Vec2(0.f, 1.f), Vec2(42.f, -40.f), Vec2(58.f)}, "");
  float left = size.y + 24.f;
  view.Degree_obj = GradeMarkers(
      b, selected, Box{Vec2(0.f, 1.f), Vec2(left, -36.f), Vec2(110.f, 50.f), Vec2(0.f, 0.5f)}, 36.f,
      TextAlign::Left);
  view.Star_obj = StarMarkers(
      b, selected, Box{Vec2(0.f, 1.f), Vec2(left + 420.f, -36.f), Vec2(150.f, 34.f)}, 30.f);
  view.Empty_obj = &empty;
  view.Locked_obj = &locked;
  view.Selected_obj = &selected;
  return selected;
}

// `k` is at once the slot's number, its place on screen and its index in the manager's arrays, so
// it must stay below Drone_manager::kSlots. Rows are 220 high and step by 234, leaving gaps of 14:
// slot 0 starts at -150, slot 1 at -384.
void BuildSlot(Builder& b, GameObject& parent, int k) {
  Drone_manager& m = *b.g.drone_m;
  const Vec2 size(940.f, 220.f);
  GameObject& row =
      Panel(b.s, parent, "Slot" + std::to_string(k),
            Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f - 234.f * float(k)), size, Vec2(0.5f, 1.f)},
            kSlotBack, 24.f);
  auto& view = row.AddComponent<Drone_Slot>();
  view.SlotNum = k;
  GameObject& selected = SlotFace(b, row, view, size, k);
  const float left = size.y + 24.f;
  view.Type_objs = TypeMarkers(
      b, selected,
      Box{Vec2(0.f, 1.f), Vec2(left + 110.f, -36.f), Vec2(220.f, 50.f), Vec2(0.f, 0.5f)}, 36.f,
      &drone_kinds::TypeRow::name, TextAlign::Left);
  for (GameObject* t : view.Type_objs) t->GetComponent<TextLabel>()->bold = true;
  FigureRows fig = Figures(b, selected, left, -92.f, 44.f, 230.f, 28.f);
  view.bars = fig.bars;
  view.Power_txt = fig.texts[0];
  view.Speed_txt = fig.texts[1];
  view.Boom_txt = fig.texts[2];

  // The button callbacks run long after this function has returned, so they hold a pointer to the
  // component and not to anything on the stack. The component must keep its address for as long as
  // its buttons can be pressed.
  Drone_Slot* v = &view;
  // Each button is a child of one state layer, so the visible layer decides what can be done:
  // change or remove on a filled slot, equip on an empty one, unlock on a locked one. Change and
  // Equip make the same call.
  MakeButton(b.s, selected, "Change", Box{Vec2(1.f, 1.f), Vec2(-95.f, -62.f), Vec2(160.f, 84.f)},
             palette::kButtonBlue, "교체", 34.f, [v] { v->Drone_Item_View(); });
  MakeButton(b.s, selected, "Remove", Box{Vec2(1.f, 1.f), Vec2(-95.f, -160.f), Vec2(160.f, 84.f)},
             palette::kButtonRed, "해제", 34.f, [v] { v->Drone_UnSelect(); });
  MakeButton(b.s, *view.Empty_obj, "Equip",
             Box{Vec2(1.f, 0.5f), Vec2(-140.f, 0.f), Vec2(240.f, 110.f)}, palette::kButtonGreen,
             "드론 장착", 36.f, [v] { v->Drone_Item_View(); });

  // Deep, so that the price reads in white and in the red of too little dia.
  Button& unlock = MakeButton(b.s, *view.Locked_obj, "Unlock",
                              Box{Vec2(1.f, 0.5f), Vec2(-150.f, 0.f), Vec2(260.f, 140.f)},
                              palette::kButtonDeep, "", 0.f, [v] { v->Slot_Phrase(); });
  Label(b.s, *unlock.gameObject(), "Caption",
        Box{Vec2(0.5f, 1.f), Vec2(0.f, -38.f), Vec2(240.f, 50.f)}, "잠금 해제", 34.f,
        palette::kGold)
      .bold = true;
  TextLabel& price = Label(b.s, *unlock.gameObject(), "Price",
                           Box{Vec2(0.5f, 0.f), Vec2(0.f, 40.f), Vec2(240.f, 56.f)}, "", 38.f);
  price.bold = true;
  view.SlotPhrase_obj = unlock.gameObject();
  // The price label is built empty and handed to the manager, not to the slot's view. Both arrays
  // are indexed by slot number and must stay in step.
  m.SlotPrice_txt[size_t(k)] = &price;
  m.Selected_Slot[size_t(k)] = &view;
}

// The one index stands for a grade, a type and a star count, which Item_at unpacks. Star chooses
// the column and type the row: star 1 of type 2 goes to x = -112, y = -584. Cards are 210 by 268,
// so the steps of 224 and 282 leave gaps of 14. The grade is not used for placement; the caller
// must pass the page that belongs to it.
void BuildItemCard(Builder& b, GameObject& page, int index) {
  Drone_manager& m = *b.g.drone_m;
  const Item_inform item = Drone_manager::Item_at(index);
  const Vec2 size(210.f, 268.f);
  GameObject& o =
      Panel(b.s, page, "Card" + std::to_string(index),
            Box{Vec2(0.5f, 1.f),
                Vec2(-336.f + 224.f * float(item.Star), -20.f - 282.f * float(item.type)), size,
                Vec2(0.5f, 1.f)},
            palette::kCard, 22.f);
  auto& card = o.AddComponent<Drone_Item>();
  Button& button = AddButton(o);
  // Capturing by reference is sound here because `card` refers to the component on the object, not
  // to a local value. The same holds for the tab and picker callbacks below.
  button.AddOnClick([&card] { card.Touch(); });
  card.Drone_img = &Icon(b.s, o, "Drone", Box{Vec2(0.5f, 1.f), Vec2(0.f, -110.f), Vec2(140.f)}, "");
  card.Degree_img = &Icon(b.s, o, "Badge", Box{Vec2(0.f, 1.f), Vec2(34.f, -34.f), Vec2(50.f)}, "");
  card.Gasu_txt = &Label(
      b.s, o, "Count", Box{Vec2(1.f, 1.f), Vec2(-16.f, -32.f), Vec2(110.f, 44.f), Vec2(1.f, 0.5f)},
      "0", 34.f, palette::kText, TextAlign::Right);
  card.Gasu_txt->bold = true;
  card.Type_objs = TypeMarkers(b, o, Box{Vec2(0.5f, 0.f), Vec2(0.f, 62.f), Vec2(200.f, 40.f)}, 28.f,
                               &drone_kinds::TypeRow::short_name, TextAlign::Center);
  card.Star_objs =
      StarMarkers(b, o, Box{Vec2(0.5f, 0.f), Vec2(0.f, 26.f), Vec2(180.f, 30.f)}, 28.f);
  card.Alpha_imgs = {card.Drone_img, card.Degree_img};
  // Stored under the same index that Item_at decoded, so the manager can go from an item to its
  // card without a search.
  m.drone_items[size_t(index)] = &card;
}

// The inventory: one page of cards per grade (rows by type, columns by star) behind a tab
// bar, over the slots.
void BuildItemList(Builder& b, GameObject& frame) {
  Drone_manager& m = *b.g.drone_m;
  GameObject& panel = OverPanel(b, frame, "Items", "보유 드론", 1000.f);
  Drone_manager* mp = &m;
  CloseButton(b.s, panel, [mp] { mp->Item_Panel_Close(); });

  // The menu pairs tabs with pages by position: both lists are pushed once per grade in the loop
  // below, and Btn_num is that same position. A tab added without its page would shift every pair
  // after it.
  auto& menu = panel.AddComponent<Menu>();
  GameObject& tabs =
      Node(b.s, panel, "Tabs",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(940.f, 100.f), Vec2(0.5f, 1.f)});
  GameObject& pages =
      Node(b.s, panel, "Pages",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -270.f), Vec2(940.f, 880.f), Vec2(0.5f, 1.f)});
  for (int g = 0; g < drone_kinds::kGradeCount; g++) {
    // Tabs are 178 wide and step by 188, so five of them sit at -376, -188, 0, 188 and 376,
    // centred in the bar. Another count of grades needs a new start and step.
    GameObject& tab =
        Node(b.s, tabs, "Tab" + std::to_string(g),
             Box{Vec2(0.5f), Vec2(-376.f + 188.f * float(g), 0.f), Vec2(178.f, 96.f)});
    // The tab needs an image of its own to be touched, because the On and Off panels drawn over it
    // are excluded from touch testing. Full transparency keeps it unseen.
    tab.AddComponent<Image>().color = Color(0.f, 0.f, 0.f, 0.f);
    auto& btn = tab.AddComponent<Menu_Btn>();
    btn.Btn_num = g;
    btn.menu = &menu;
    AddButton(tab).AddOnClick([&btn] { btn.Touch(); });
    // The lit tab is the grade colour at 55 percent, so that the label in the full colour still
    // stands out. For grade 4 that turns (1, 0.72, 0.2) into (0.55, 0.396, 0.11).
    btn.On_obj = &Panel(
        b.s, tab, "On", Box{Vec2(0.5f), Vec2(0.f), Vec2(178.f, 96.f)},
        Color(kGradeColors[g].r * 0.55f, kGradeColors[g].g * 0.55f, kGradeColors[g].b * 0.55f, 1.f),
        22.f);
    btn.Off_obj = &Panel(b.s, tab, "Off", Box{Vec2(0.5f), Vec2(0.f), Vec2(178.f, 96.f)},
                         palette::kCard, 22.f);
    btn.On_obj->GetComponent<Image>()->raycastTarget = false;
    btn.Off_obj->GetComponent<Image>()->raycastTarget = false;
    Icon(b.s, tab, "Badge", Box{Vec2(0.5f), Vec2(-50.f, 0.f), Vec2(50.f)},
         "degree:" + std::to_string(g));
    Label(b.s, tab, "Label", Box{Vec2(0.5f), Vec2(22.f, 0.f), Vec2(110.f, 50.f)},
          drone_kinds::kGrades[g].name, 34.f, kGradeColors[g])
        .bold = true;
    GameObject& page = Fill(b.s, pages, "Grade" + std::to_string(g));
    // Page g takes the block of indices from kCardsPerGrade * g up to the start of the next. This
    // relies on Item_at numbering the items grade by grade; with any other numbering cards would
    // appear under the wrong tab.
    for (int i = 0; i < drone_kinds::kCardsPerGrade; i++)
      BuildItemCard(b, page, drone_kinds::kCardsPerGrade * g + i);
    menu.Menu_Btns.push_back(&btn);
    menu.Menu_list.push_back(&page);
  }
  // Must come after the loop, when the lists hold all tabs and pages.
  menu.Menu_reload(0);
  Label(b.s, panel, "Hint", Box{Vec2(0.5f, 0.f), Vec2(0.f, 70.f), Vec2(900.f, 50.f)},
        "같은 드론 5개를 합성하면 별이 하나 오릅니다.", 30.f, palette::kTextDim);
  panel.SetActive(false);
  m.ItemList_Panel = &panel;
}

// A figure in the detail list: caption on the left, value on the right.
TextLabel& DetailLine(Builder& b, GameObject& box, const char* name, const char* caption, float y) {
  // The caption hangs from the box's left edge and the value from its right edge, 30 in from each.
  // In the 840 wide detail box they cover 30 to 330 and 510 to 810, so a long value grows toward
  // the gap and not out of the box.
  LeftText(b, box, std::string(name) + "Caption", Vec2(30.f, y), Vec2(300.f, 48.f), caption, 32.f,
           palette::kTextDim);
  TextLabel& t =
      Label(b.s, box, name, Box{Vec2(1.f, 1.f), Vec2(-30.f, y), Vec2(300.f, 48.f), Vec2(1.f, 0.5f)},
            "", 34.f, palette::kText, TextAlign::Right);
  t.bold = true;
  return t;
}

// The cover fills the frame with the backdrop colour and carries the view component, and the
// visible panel is its child. Showing or hiding the cover therefore takes everything along. The
// manager gets it twice: as Inform_view for its contents and as Inform_Panel for its visibility.
void BuildInformPanel(Builder& b, GameObject& frame) {
  Drone_manager& m = *b.g.drone_m;
  GameObject& cover = Fill(b.s, frame, "Inform");
  cover.AddComponent<Image>().color = palette::kBackdrop;
  auto& view = cover.AddComponent<Drone_InformPanel>();
  m.Inform_view = &view;
  GameObject& p = Panel(b.s, cover, "Panel", Box{Vec2(0.5f), Vec2(0.f, -30.f), Vec2(920.f, 1220.f)},
                        palette::kPanelLight, 32.f);
  GameObject* coverp = &cover;
  // Closing just hides the cover and tells the manager nothing, unlike the inventory's close
  // button, which goes through Item_Panel_Close.
  CloseButton(
      b.s, p, [coverp] { coverp->SetActive(false); }, Box{Vec2(1.f), Vec2(-62.f), Vec2(90.f)});

  Panel(b.s, p, "PictureBack", Box{Vec2(0.f, 1.f), Vec2(190.f, -200.f), Vec2(300.f)}, kSlotBack,
        28.f);
  view.Drone_img =
      &Icon(b.s, p, "Drone", Box{Vec2(0.f, 1.f), Vec2(190.f, -200.f), Vec2(260.f)}, "");
  // Here the badge is a list because the panel shows it twice: entry 0 at the corner of the
  // picture, entry 1 beside the grade's name.
  view.Degree_img.push_back(
      &Icon(b.s, p, "Badge", Box{Vec2(0.f, 1.f), Vec2(80.f, -90.f), Vec2(76.f)}, ""));
  view.Degree_img.push_back(
      &Icon(b.s, p, "GradeBadge", Box{Vec2(0.f, 1.f), Vec2(390.f, -96.f), Vec2(60.f)}, ""));
  view.Degree_obj = GradeMarkers(
      b, p, Box{Vec2(0.f, 1.f), Vec2(430.f, -96.f), Vec2(200.f, 60.f), Vec2(0.f, 0.5f)}, 46.f,
      TextAlign::Left);
  view.Star_obj =
      StarMarkers(b, p, Box{Vec2(0.f, 1.f), Vec2(520.f, -236.f), Vec2(260.f, 50.f)}, 46.f);
  // One layer per type holds both its name and its description, and the position in Explain_obj is
  // the row in kTypes. The layers repeat the panel's size of 920 by 1220, so offsets inside them
  // match offsets in the panel; resizing the panel means changing both.
  for (int t = 0; t < drone_kinds::kTypeCount; t++) {
    GameObject& about =
        Group(b, p, "About" + std::to_string(t), Box{Vec2(0.5f), Vec2(0.f), Vec2(920.f, 1220.f)});
    LeftText(b, about, "Name", Vec2(370.f, -166.f), Vec2(480.f, 60.f), drone_kinds::kTypes[t].name,
             48.f)
        .bold = true;
    Label(b.s, about, "Text", Box{Vec2(0.5f, 1.f), Vec2(0.f, -420.f), Vec2(840.f, 110.f)},
          drone_kinds::kTypes[t].about, 32.f, palette::kTextDim);
    view.Explain_obj.push_back(&about);
  }
  view.Gasu_txt =
      &LeftText(b, p, "Count", Vec2(370.f, -310.f), Vec2(480.f, 56.f), "", 38.f, palette::kGold);

  // Rows fall at -520, -588 and -656, which ends them above the detail box at -700.
  FigureRows fig = Figures(b, p, 50.f, -520.f, 68.f, 420.f, 36.f);
  view.bars = fig.bars;
  view.Power_txt = fig.texts[0];
  view.Speed_txt = fig.texts[1];
  view.Boom_txt = fig.texts[2];

  GameObject& detail =
      Panel(b.s, p, "Detail",
            Box{Vec2(0.5f, 1.f), Vec2(0.f, -700.f), Vec2(840.f, 240.f), Vec2(0.5f, 1.f)}, kSlotBack,
            22.f);
  detail.GetComponent<Image>()->raycastTarget = false;
  LeftText(b, detail, "Title", Vec2(30.f, -36.f), Vec2(400.f, 50.f), "상세 정보", 32.f,
           palette::kGold)
      .bold = true;
  // The detail box shows the same three figures again as text, through separate fields; the texts
  // beside the bars are the ones without Fill in their names.
  view.PowerFill_txt = &DetailLine(b, detail, "PowerValue", "공격력 (전투력 대비)", -92.f);
  view.SpeedFill_txt = &DetailLine(b, detail, "SpeedValue", "공격 간격", -146.f);
  view.BoomFill_txt = &DetailLine(b, detail, "BoomValue", "폭발 범위", -200.f);

  Drone_manager* mp = &m;
  // The Place button and the Missing plate share the left box, so Unlocked_obj and Locked_obj must
  // not be shown together. `owned` fills the panel, which is why the same box means the same spot
  // under either parent.
  const Box left_action{Vec2(0.5f, 0.f), Vec2(-210.f, 120.f), Vec2(380.f, 150.f)};
  const Box right_action{Vec2(0.5f, 0.f), Vec2(210.f, 120.f), Vec2(380.f, 150.f)};
  GameObject& owned = Fill(b.s, p, "Owned");
  MakeButton(b.s, owned, "Place", left_action, palette::kButtonGreen, "장착", 50.f,
             [mp] { mp->Drone_Selecting(); });
  // A plain panel and not a button, so a drone that is not owned offers nothing to press here.
  GameObject& missing = Panel(b.s, p, "Missing", left_action, palette::kButtonGrey, 28.f);
  Icon(b.s, missing, "Lock", Box{Vec2(0.5f), Vec2(-110.f, 0.f), Vec2(64.f)}, "lock");
  Label(b.s, missing, "Text", Box{Vec2(0.5f), Vec2(36.f, 0.f), Vec2(240.f, 60.f)}, "미보유", 44.f,
        palette::kTextDim)
      .bold = true;
  // Deep, so that the count reads in white and in the red of too few.
  Button& fusion = MakeButton(b.s, p, "Fusion", right_action, palette::kButtonDeep, "", 0.f,
                              [mp] { mp->Item_Fusion(); });
  Label(b.s, *fusion.gameObject(), "Caption",
        Box{Vec2(0.5f, 1.f), Vec2(0.f, -48.f), Vec2(360.f, 60.f)}, "합성", 46.f, palette::kGold)
      .bold = true;
  // The five in this text, like the one in the inventory's hint, is typed in and does not follow
  // the fusion rule if that changes.
  view.Fusion_txt = &Label(b.s, *fusion.gameObject(), "Need",
                           Box{Vec2(0.5f, 0.f), Vec2(0.f, 40.f), Vec2(360.f, 56.f)}, "0 / 5", 38.f);
  view.Fusion_txt->bold = true;
  view.Fusion_txt->outline = Color(0.f, 0.f, 0.f, 0.8f);
  view.FusionBtn_obj = fusion.gameObject();
  view.Unlocked_obj = &owned;
  view.Locked_obj = &missing;
  cover.SetActive(false);
  m.Inform_Panel = &cover;
}

// Shows the slots a second time with views of their own, kept in Select_Slot apart from
// Selected_Slot, so a change to a slot has to reach both sets. Here the whole row is the button.
// With five rows of 200 in steps of 214 the last ends at -1196, and Cancel begins at -1210, so a
// sixth row would need a taller panel.
void BuildPicker(Builder& b, GameObject& frame) {
  Drone_manager& m = *b.g.drone_m;
  GameObject& cover = Fill(b.s, frame, "Picker");
  cover.AddComponent<Image>().color = palette::kBackdrop;
  GameObject& p = Panel(b.s, cover, "Panel", Box{Vec2(0.5f), Vec2(0.f, -30.f), Vec2(960.f, 1360.f)},
                        palette::kPanelLight, 32.f);
  Label(b.s, p, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -70.f), Vec2(880.f, 80.f)},
        "장착할 슬롯을 선택하세요", 48.f, palette::kGold)
      .bold = true;
  const Vec2 size(900.f, 200.f);
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    GameObject& row =
        Panel(b.s, p, "Slot" + std::to_string(k),
              Box{Vec2(0.5f, 1.f), Vec2(0.f, -140.f - 214.f * float(k)), size, Vec2(0.5f, 1.f)},
              kSlotBack, 24.f);
    auto& view = row.AddComponent<Drone_SelectSlot>();
    view.SlotNum = k;
    AddButton(row).AddOnClick([&view] { view.Touch(); });
    // SlotFace fills the members that both slot views share, which is why it accepts this view as
    // well as Drone_Slot.
    GameObject& selected = SlotFace(b, row, view, size, k);
    FigureRows fig = Figures(b, selected, size.y + 24.f, -88.f, 40.f, 260.f, 26.f);
    view.bars = fig.bars;
    view.Power_txt = fig.texts[0];
    view.Speed_txt = fig.texts[1];
    view.Boom_txt = fig.texts[2];
    m.Select_Slot[size_t(k)] = &view;
  }
  Drone_manager* mp = &m;
  MakeButton(b.s, p, "Cancel", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(340.f, 120.f)},
             palette::kButtonGrey, "취소", 46.f, [mp] { mp->Select_Cancle(); })
      .gameObject()
      ->AddComponent<SFX_BtnScript>();
  cover.SetActive(false);
  m.Selecting_Panel = &cover;
}

// The frame for the Mine mode must exist and drone_m must be set before this runs. The slots and
// the inventory button go in first, so that the panels built after them cover them.
void BuildDronePopup(Builder& b) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Drones];
  GameObject& slots = Fill(b.s, frame, "Slots");
  for (int k = 0; k < Drone_manager::kSlots; k++) BuildSlot(b, slots, k);
  Drone_manager* mp = b.g.drone_m;
  MakeButton(b.s, frame, "Inventory", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(560.f, 120.f)},
             palette::kButtonBlue, "보유 드론 보기", 44.f, [mp] { mp->Item_Panel_Open(); });
  // Later siblings draw over earlier ones: the list, then its information panel, then the picker.
  BuildItemList(b, frame);
  BuildInformPanel(b, frame);
  BuildPicker(b, frame);
}

// --- the shop ----------------------------------------------------------------------------------

std::string OddsText(const std::vector<float>& percent) {
  // Expects fractions, one per grade in grade order, and no more entries than there are grades,
  // since the position also looks up the name. An empty list, or one of zeros, gives an empty
  // string.
  std::string s;
  for (int g = 0; g < int(percent.size()); g++) {
    // Grades that cannot be drawn are left out. The separator below depends on whether anything
    // has been written yet, not on g, so skipped grades at the front leave no stray dot.
    if (percent[size_t(g)] <= 0.f) continue;
    char value[16];
    // %g keeps six significant digits and drops trailing zeros, which also hides float rounding:
    // 0.005f times 100 is slightly under 0.5 but prints as 0.5, and 0.25f prints as 25.
    std::snprintf(value, sizeof value, "%g", double(percent[size_t(g)]) * 100.0);
    s += (s.empty() ? "" : " · ") + std::string(drone_kinds::kGrades[g].name) + " " + value + "%";
  }
  return s;
}

// Level 0 is the normal draw and level 1 the epic one. The name, picture and colour arrays hold
// two entries each, so a third level needs an entry in each of them. Sections are 540 high in
// steps of 560: the second ends at -1120, exactly the height of the page.
void BuildDrawSection(Builder& b, GameObject& page, int level) {
  Shop_manager& shop = *b.g.shop_m;
  static constexpr const char* kNames[] = {"Normal", "Epic"};
  static constexpr const char* kPictures[] = {"drone:1", "drone:13"};
  const Color backs[] = {palette::kCard, Color(0.26f, 0.18f, 0.34f, 1.f)};
  GameObject& o = Panel(b.s, page, kNames[level],
                        Box{Vec2(0.5f, 1.f), Vec2(0.f, -20.f - 560.f * float(level)),
                            Vec2(920.f, 540.f), Vec2(0.5f, 1.f)},
                        backs[level], 28.f);
  o.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, o, "Picture", Box{Vec2(0.f, 1.f), Vec2(130.f, -140.f), Vec2(190.f)}, kPictures[level]);
  // The title and the odds are read from Percent_inform while building, so the shop must have
  // filled that table beforehand.
  TextLabel& title = LeftText(b, o, "Title", Vec2(260.f, -80.f), Vec2(620.f, 70.f),
                              shop.Percent_inform[size_t(level)].Draw_Degree, 54.f,
                              level ? kGradeColors[3] : palette::kText);
  title.bold = true;
  LeftText(b, o, "About", Vec2(260.f, -150.f), Vec2(620.f, 50.f),
           level ? "높은 등급의 드론이 더 자주 나옵니다." : "드론 한 대를 무작위로 얻습니다.", 32.f,
           palette::kTextDim);
  // Large enough to read on the smallest window: the longest list takes two lines.
  LeftText(b, o, "Odds", Vec2(260.f, -226.f), Vec2(640.f, 76.f),
           OddsText(shop.Percent_inform[size_t(level)].Percent), 27.f, palette::kGold)
      .lines = 2;
  Shop_manager* sp = &shop;
  for (int i = 0; i < 3; i++) {
    // A copy made per pass, which the callback captures by value; each button thus keeps its own
    // batch size after the loop has ended.
    const int count = Shop_manager::kBatches[i];
    Button& btn = MakeButton(
        b.s, o, "Draw" + std::to_string(count),
        Box{Vec2(0.5f, 0.f), Vec2(-300.f + 300.f * float(i), 120.f), Vec2(280.f, 170.f)},
        level ? palette::kButtonBlue : palette::kButtonGreen, "", 0.f, [sp, level, count] {
          if (level == 0)
            sp->Drone_Draw_Normal(count);
          else
            sp->Drone_Draw_Epic(count);
        });
    Label(b.s, *btn.gameObject(), "Caption",
          Box{Vec2(0.5f, 1.f), Vec2(0.f, -50.f), Vec2(260.f, 60.f)},
          std::to_string(count) + "회 뽑기", 42.f)
        .bold = true;
    TextLabel& price = Label(b.s, *btn.gameObject(), "Price",
                             Box{Vec2(0.5f, 0.f), Vec2(0.f, 48.f), Vec2(260.f, 60.f)}, "", 40.f);
    price.bold = true;
    // Prices lie flat, three per level: the normal draw uses 0 to 2 and the epic draw 3 to 5.
    // Whoever writes the prices must use the same formula.
    shop.Price_txt[size_t(3 * level + i)] = &price;
  }
}

// Builds a fixed pool of 25 cards once, to be reused by every draw. A batch size above 25 in
// Shop_manager::kBatches would need more cards and a new grid.
void BuildResultPanel(Builder& b, GameObject& frame) {
  Shop_manager& shop = *b.g.shop_m;
  GameObject& panel = OverPanel(b, frame, "Result", "뽑기 결과", 980.f);
  for (int n = 0; n < 25; n++) {
    // Fills row by row, five to a row. Card 7 is column 2 of row 1, at x = 0 and y = -374.
    int col = n % 5, row = n / 5;
    GameObject& card =
        Panel(b.s, panel, "Card" + std::to_string(n),
              Box{Vec2(0.5f, 1.f), Vec2(-368.f + 184.f * float(col), -160.f - 214.f * float(row)),
                  Vec2(172.f, 202.f), Vec2(0.5f, 1.f)},
              Color(0.22f, 0.2f, 0.3f, 1.f), 20.f);
    card.GetComponent<Image>()->raycastTarget = false;
    auto& sample = card.AddComponent<Drone_Sample>();
    // A lucky draw lights up: a glow around the card and a gold edge.
    GameObject& lucky = Node(b.s, card, "Lucky", Box{Vec2(0.5f), Vec2(0.f), Vec2(172.f, 202.f)});
    Icon(b.s, lucky, "Glow", Box{Vec2(0.5f), Vec2(0.f), Vec2(300.f)}, "glow").color =
        Color(1.f, 0.82f, 0.3f, 1.f);
    Panel(b.s, lucky, "Edge", Box{Vec2(0.5f), Vec2(0.f), Vec2(184.f, 214.f)}, palette::kGold, 26.f)
        .GetComponent<Image>()
        ->raycastTarget = false;
    lucky.SetActive(false);
    sample.Lucky_obj = &lucky;
    Label(b.s, card, "Back", Box{Vec2(0.5f), Vec2(0.f), Vec2(160.f, 100.f)}, "?", 80.f,
          Color(1.f, 1.f, 1.f, 0.6f))
        .bold = true;
    GameObject& face = Panel(b.s, card, "Face", Box{Vec2(0.5f), Vec2(0.f), Vec2(172.f, 202.f)},
                             palette::kCard, 20.f);
    face.GetComponent<Image>()->raycastTarget = false;
    sample.Drone_img =
        &Icon(b.s, face, "Drone", Box{Vec2(0.5f, 1.f), Vec2(0.f, -80.f), Vec2(124.f)}, "");
    sample.Degree_img =
        &Icon(b.s, face, "Badge", Box{Vec2(0.f, 1.f), Vec2(30.f, -30.f), Vec2(46.f)}, "");
    sample.Type_objs =
        TypeMarkers(b, face, Box{Vec2(0.5f, 0.f), Vec2(0.f, 30.f), Vec2(166.f, 40.f)}, 28.f,
                    &drone_kinds::TypeRow::short_name, TextAlign::Center);
    sample.item_obj = &face;
    // Appended and not indexed, so the list must be empty before this function runs; otherwise
    // entry n would no longer be card n and First_card below would point at a card of another
    // panel.
    shop.DrawDrone_items.push_back(&sample);
  }
  Shop_manager* sp = &shop;
  // Confirm is the one way out built into this panel, which has no close button like the
  // inventory's. The shop also receives the button object as Close_obj.
  Button& ok =
      MakeButton(b.s, panel, "Confirm", Box{Vec2(0.5f, 0.f), Vec2(0.f, 80.f), Vec2(320.f, 110.f)},
                 palette::kButton, "확인", 46.f, [sp] { sp->DrawDrone_Panel_Close(); });
  ok.gameObject()->AddComponent<SFX_BtnScript>();
  // A batch of one shows its card alone in the middle, large.
  auto& layout = panel.AddComponent<Draw_Result>();
  // Read from the list, so the card loop has to come first. In the grid this card sits in the top
  // left corner at (-368, -160), hence the separate position for when it is alone.
  layout.First_card = shop.DrawDrone_items[0]->gameObject()->GetComponent<RectTransform>();
  layout.Single_position = Vec2(0.f, 60.f);
  shop.Result_view = &layout;
  panel.SetActive(false);
  shop.DrawDrone_Panel = &panel;
  shop.Close_obj = ok.gameObject();
}

// The shop uses the same tab arrangement as the inventory, with a single tab. Its page and button
// take position 0 of the menu's lists while Btn_num is kDrawTab, so a further tab must keep its
// number and its list positions in agreement.
void BuildShopPopup(Builder& b) {
  Shop_manager& shop = *b.g.shop_m;
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Shop];
  auto& menu = frame.AddComponent<Menu>();
  GameObject& tabs =
      Node(b.s, frame, "Tabs",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(920.f, 96.f), Vec2(0.5f, 1.f)});
  GameObject& tab =
      Node(b.s, tabs, "Draw", Box{Vec2(0.f, 0.5f), Vec2(150.f, 0.f), Vec2(290.f, 96.f)});
  tab.AddComponent<Image>().color = Color(0.f, 0.f, 0.f, 0.f);
  auto& btn = tab.AddComponent<Menu_Btn>();
  btn.menu = &menu;
  btn.Btn_num = Shop_manager::kDrawTab;
  AddButton(tab).AddOnClick([&btn] { btn.Touch(); });
  btn.On_obj = &Panel(b.s, tab, "On", Box{Vec2(0.5f), Vec2(0.f), Vec2(290.f, 96.f)},
                      palette::kButtonBlue, 24.f);
  btn.Off_obj =
      &Panel(b.s, tab, "Off", Box{Vec2(0.5f), Vec2(0.f), Vec2(290.f, 96.f)}, palette::kCard, 24.f);
  btn.On_obj->GetComponent<Image>()->raycastTarget = false;
  btn.Off_obj->GetComponent<Image>()->raycastTarget = false;
  Label(b.s, tab, "Label", Box{Vec2(0.5f), Vec2(0.f), Vec2(280.f, 60.f)}, "드론 뽑기", 40.f).bold =
      true;
  GameObject& page =
      Node(b.s, frame, "DrawPage",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -260.f), Vec2(940.f, 1120.f), Vec2(0.5f, 1.f)});
  for (int level = 0; level < Shop_manager::kLevels; level++) BuildDrawSection(b, page, level);
  menu.Menu_list.push_back(&page);
  menu.Menu_Btns.push_back(&btn);
  shop.Shop_menu = &menu;
  menu.Menu_reload(Shop_manager::kDrawTab);
  // Built last so that it lies over the tabs and the draw page.
  BuildResultPanel(b, frame);
}

}  // namespace

// Needs both managers set and the popup frames of the Mine mode created. Meant to run once per
// scene: the slot and card pointers would simply be overwritten by a second run, but the result
// cards would be appended again. Neither popup uses anything the other builds.
void BuildDroneInterface(Builder& b) {
  BuildDronePopup(b);
  BuildShopPopup(b);
}

}  // namespace scene_build
