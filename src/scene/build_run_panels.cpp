// Pieces the challenge runs' end panels share.
#include "scene/builder.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

// Makes bold captions and the bonus button for end panels. TripleBonusButton uses Caption for its
// wording and for two amount labels, which start empty; the caller gets their pointers through the
// reference parameters and has to fill in the numbers itself.
TextLabel& Caption(Builder& b, GameObject& parent, const char* name, const Box& box,
                   std::string_view text, float size, Color color, TextAlign align) {
  TextLabel& t = Label(b.s, parent, name, box, text, size, color, align);
  t.bold = true;
  return t;
}

GameObject& TripleBonusButton(Builder& b, GameObject& frame, std::function<void()> on_click,
                              TextLabel*& gold, TextLabel*& dia) {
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
    // The 380-wide box ends 40 units in from the button's right edge, so it starts 420 in, and the
    // icon at 450 stays to its left however long or short the number is.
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

}  // namespace scene_build
