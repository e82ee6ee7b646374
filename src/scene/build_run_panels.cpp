// Pieces the challenge runs' end panels share.
#include "modes/timed_run.h"
#include "rewards/reward_views.h"
#include "scene/builder.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

// Builds the widgets a timed run puts on screen: the clock in the HUD bar, the figures of an end
// panel, and a bonus button with the card that takes its place once the bonus is paid. Labels and
// sliders that change later are handed back through the run, the view, reference parameters or the
// return value, so the caller holds what it needs to update. TripleBonusPaid copies the rectangle
// of the offer it is given, so the offer must be built and placed first.
TextLabel& Caption(Builder& b, GameObject& parent, const char* name, const Box& box,
                   std::string_view text, float size, Color color, TextAlign align) {
  TextLabel& t = Label(b.s, parent, name, box, text, size, color, align);
  t.bold = true;
  return t;
}

void RunClock(Builder& b, GameObject& bar, TimedRun& run, const RunClockLook& look) {
  constexpr float kWidth = 900.f, kInset = 8.f;
  GameObject& time =
      Panel(b.s, bar, "Time", Box{Vec2(0.5f, 1.f), look.pos, Vec2(kWidth, look.height)},
            palette::kBarBack, look.height / 2.f);
  time.GetComponent<Image>()->raycastTarget = false;
  // The inset comes off both sides of a centred fill, leaving a rim of 4 units all round. A track
  // 48 high gets a fill 892 by 40 with corner radius 20, so look.height has to stay above 8.
  const float fill_height = look.height - kInset;
  run.Limit_Slider =
      &Bar(b.s, time, "Fill", Box{Vec2(0.5f), Vec2(0.f), Vec2(kWidth - kInset, fill_height)},
           look.fill, 1.f);
  run.Limit_Slider->cornerRadius = fill_height / 2.f;
  const float icon = look.height + 16.f;
  // The track's left edge is 450 units left of look.pos.x, so the icon's centre falls 35 units
  // outside it.
  Icon(b.s, bar, "Clock", Box{Vec2(0.5f, 1.f), Vec2(look.pos.x - 485.f, look.pos.y), Vec2(icon)},
       "clock");
  run.TimeLimit_txt =
      &Caption(b, time, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(400.f, look.height - 4.f)}, "",
               look.text_size, palette::kText);
  run.TimeLimit_txt->outline = Color(0.f, 0.f, 0.f, 0.8f);
}

// The row hangs from the parent's top edge, so a row further down takes a more negative y. The
// value reads "0" until the caller writes to the returned label.
TextLabel& ResultRow(Builder& b, GameObject& parent, const char* name, const char* caption,
                     const char* icon, float y, Color color, const ResultRowLook& look) {
  GameObject& row =
      Panel(b.s, parent, name, Box{Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(760.f, look.height)},
            palette::kCard, 22.f);
  row.GetComponent<Image>()->raycastTarget = false;
  Label(b.s, row, "Caption",
        Box{Vec2(0.f, 0.5f), Vec2(40.f, 0.f), Vec2(300.f, 60.f), Vec2(0.f, 0.5f)}, caption, 40.f,
        palette::kTextDim, TextAlign::Left);
  // The value's box covers 36 to 316 units in from the right edge and the icon is centred at 330,
  // so a long right-aligned value grows towards the icon.
  if (icon) Icon(b.s, row, "Icon", Box{Vec2(1.f, 0.5f), Vec2(-330.f, 0.f), Vec2(look.icon)}, icon);
  return Caption(b, row, "Value",
                 Box{Vec2(1.f, 0.5f), Vec2(-36.f, 0.f), Vec2(280.f, 70.f), Vec2(1.f, 0.5f)}, "0",
                 look.value_font, color, TextAlign::Right);
}

GameObject& TripleBonusButton(Builder& b, GameObject& frame, std::function<void()> on_click,
                              TextLabel*& gold, TextLabel*& dia) {
  // The button's own label stays empty, since the caption and the two amounts are separate
  // children with their own alignment.
  Button& bonus =
      MakeButton(b.s, frame, "Bonus", Box{Vec2(0.5f, 0.f), Vec2(0.f, 250.f), Vec2(760.f, 150.f)},
                 palette::kButton, "", 0.f, std::move(on_click));
  bonus.gameObject()->AddComponent<SFX_BtnScript>();
  GameObject& bo = *bonus.gameObject();
  Caption(b, bo, "Text", Box{Vec2(0.f, 0.5f), Vec2(40.f, 0.f), Vec2(280.f, 70.f), Vec2(0.f, 0.5f)},
          "보상 3배", 50.f, palette::kTextDark, TextAlign::Left)
      .outline = Color(0.f);
  // The two amounts the bonus pays, each beside its icon.
  auto amount = [&](const char* name, const char* icon_name, const char* icon, float y) {
    TextLabel& t = Caption(b, bo, name,
                           Box{Vec2(1.f, 0.5f), Vec2(-40.f, y), Vec2(380.f, 56.f), Vec2(1.f, 0.5f)},
                           "", 44.f, palette::kTextDark, TextAlign::Right);
    t.outline = Color(0.f);
    Icon(b.s, bo, icon_name, Box{Vec2(1.f, 0.5f), Vec2(-450.f, y), Vec2(48.f)}, icon);
    return &t;
  };
  gold = amount("BonusGold", "GoldIcon", "icon:gold", 30.f);
  dia = amount("BonusDia", "DiaIcon", "icon:dia", -32.f);
  return bo;
}

Triple_Bonus& TripleBonusPaid(Builder& b, GameObject& frame, GameObject& offer, bool with_dia) {
  // One anchor is enough because the offer is pinned to a single point. An offer stretched between
  // two anchors would not be matched by this copy.
  const RectTransform& at = *offer.GetComponent<RectTransform>();
  GameObject& paid =
      Panel(b.s, frame, "Paid", Box{at.anchorMin, at.anchoredPosition, at.sizeDelta, at.pivot},
            Color(0.16f, 0.3f, 0.2f, 1.f), 28.f);
  paid.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, paid, "Check", Box{Vec2(0.f, 0.5f), Vec2(70.f, 0.f), Vec2(64.f)}, "check");
  Caption(b, paid, "Text",
          Box{Vec2(0.f, 0.5f), Vec2(120.f, 0.f), Vec2(250.f, 60.f), Vec2(0.f, 0.5f)}, "받은 보상",
          42.f, palette::kText, TextAlign::Left);
  // On the frame, the view is not hidden along with either of the two objects it refers to.
  auto& view = frame.AddComponent<Triple_Bonus>();
  float gold_y = with_dia ? 30.f : 0.f;
  view.PaidGold_txt =
      &Caption(b, paid, "Gold",
               Box{Vec2(1.f, 0.5f), Vec2(-36.f, gold_y), Vec2(360.f, 56.f), Vec2(1.f, 0.5f)}, "",
               44.f, palette::kGold, TextAlign::Right);
  // Without dia, PaidDia_txt is left as the view was constructed and the gold line sits at the
  // card's middle.
  if (with_dia) {
    view.PaidDia_txt =
        &Caption(b, paid, "Dia",
                 Box{Vec2(1.f, 0.5f), Vec2(-36.f, -32.f), Vec2(360.f, 56.f), Vec2(1.f, 0.5f)}, "",
                 44.f, Color(0.6f, 0.9f, 1.f, 1.f), TextAlign::Right);
  }
  paid.SetActive(false);
  view.Offer_obj = &offer;
  view.Paid_obj = &paid;
  return view;
}

}  // namespace scene_build
