/*
 * Builds interface pieces as scene objects, each helper adding a child with a rect and then its
 * widgets. The larger ones are composed from the smaller: a popup is a backdrop holding a panel
 * frame, which holds a pattern, a title bar, a label and a close button. Nothing is kept between
 * calls. The returned references point at components the scene objects hold, so a caller can
 * adjust them further after the defaults are set.
 */
#include "scene/ui_kit.h"

#include "ui/motion.h"
#include "ui/sfx_manager.h"

namespace ui_kit {

GameObject& Node(Scene& s, GameObject& parent, std::string name, const Box& box) {
  GameObject& o = s.CreateObject(std::move(name), &parent);
  o.AddComponent<RectTransform>().Place(box.anchor, box.position, box.size, box.pivot);
  return o;
}

GameObject& Fill(Scene& s, GameObject& parent, std::string name, Vec4 margins) {
  GameObject& o = s.CreateObject(std::move(name), &parent);
  o.AddComponent<RectTransform>().Stretch(margins);
  return o;
}

GameObject& Panel(Scene& s, GameObject& parent, std::string name, const Box& box, Color color,
                  float radius) {
  GameObject& o = Node(s, parent, std::move(name), box);
  auto& img = o.AddComponent<Image>();
  img.color = color;
  img.cornerRadius = radius;
  return o;
}

TextLabel& Label(Scene& s, GameObject& parent, std::string name, const Box& box,
                 std::string_view text, float size, Color color, TextAlign align) {
  GameObject& o = Node(s, parent, std::move(name), box);
  auto& label = o.AddComponent<TextLabel>();
  label.text = std::string(text);
  label.fontSize = size;
  label.color = color;
  label.align = align;
  label.outline = Color(0.f, 0.f, 0.f, 0.55f);
  return label;
}

Image& Icon(Scene& s, GameObject& parent, std::string name, const Box& box, std::string sprite) {
  GameObject& o = Node(s, parent, std::move(name), box);
  auto& img = o.AddComponent<Image>();
  img.sprite = std::move(sprite);
  // Touches pass through the picture, so an icon laid over a button does not take the button's
  // presses.
  img.raycastTarget = false;
  return img;
}

Button& AddButton(GameObject& o) {
  auto& button = o.AddComponent<Button>();
  auto& squash = o.AddComponent<BounceBtn>();
  // Both callbacks hold a reference to the squash component, so it must stay in place on the same
  // object for as long as the button can be pressed.
  button.AddOnDown([&squash] { squash.PointerDown(); });
  button.AddOnUp([&squash] { squash.PointerUp(); });
  return button;
}

Button& MakeButton(Scene& s, GameObject& parent, std::string name, const Box& box, Color color,
                   std::string_view text, float text_size, std::function<void()> on_click) {
  GameObject& o = Panel(s, parent, std::move(name), box, color, 28.f);
  Button& button = AddButton(o);
  // An empty handler is skipped, which lets a caller pass none and attach its own to the returned
  // button.
  if (on_click) button.AddOnClick(std::move(on_click));
  if (!text.empty()) {
    // Red plus green stands in for brightness. The yellow kButton gives 0.98 + 0.72 = 1.70 and
    // gets dark text; kButtonRed gives 0.9 + 0.33 = 1.23 and keeps white.
    Color text_color = color.r + color.g > 1.4f ? palette::kTextDark : palette::kText;
    TextLabel& label =
        Label(s, o, "Label", Box{Vec2(0.5f), Vec2(0.f), box.size}, text, text_size, text_color);
    label.bold = true;
    if (text_color == palette::kTextDark) label.outline = Color(0.f);
  }
  return button;
}

FillBar& Bar(Scene& s, GameObject& parent, std::string name, const Box& box, Color fill,
             float initial) {
  GameObject& o = Node(s, parent, std::move(name), box);
  auto& bar = o.AddComponent<FillBar>();
  bar.color = fill;
  bar.background = palette::kBarBack;
  // Half the height as radius makes the ends of the bar full half circles.
  bar.cornerRadius = box.size.y * 0.5f;
  bar.SetFill(initial);
  return bar;
}

RawImage& ScrollingPattern(Scene& s, GameObject& parent, Vec2 size, float radius, Color color) {
  constexpr float kTile = 150.f;  // canvas units per repeat of the pattern
  GameObject& o = Fill(s, parent, "Pattern");
  auto& img = o.AddComponent<RawImage>();
  img.texture = "pattern:diamonds";
  img.color = color;
  img.cornerRadius = radius;
  // Repeats follow the panel's size, so the tiles stay square: 900 by 600 units show 6 by 4
  // repeats.
  img.uvRect = Rect{0.f, 0.f, size.x / kTile, size.y / kTile};
  auto& scroll = o.AddComponent<Background_Scroll>();
  scroll.img = &img;
  scroll._x = 0.08f;
  scroll._y = 0.05f;
  return img;
}

void Beat(GameObject& o, float size, float period) {
  auto& beat = o.AddComponent<Bounce>();
  beat.WantSize = size;
  beat._upSizeTime = period;
  beat.Always = true;
}

void RevealInTurn(GameObject& host, const std::vector<GameObject*>& objs, float cool) {
  auto& anim = host.AddComponent<Bounce_Anim>();
  anim.Anim_objs = objs;
  anim.Cool = cool;
  for (GameObject* o : objs) {
    // An object that already pops in keeps its own component, and one listed twice gets only one.
    if (!o->GetComponent<BounceStart>()) o->AddComponent<BounceStart>();
  }
}

Button& CloseButton(Scene& s, GameObject& frame, std::function<void()> on_close, const Box& box) {
  // The empty text makes MakeButton skip its label, so the text size of 0 is never used; the icon
  // takes the label's place.
  Button& close =
      MakeButton(s, frame, "Close", box, palette::kButtonRed, "", 0.f, std::move(on_close));
  close.gameObject()->AddComponent<SFX_BtnScript>();
  Icon(s, *close.gameObject(), "X", Box{Vec2(0.5f), Vec2(0.f), box.size * 0.6f}, "close");
  return close;
}

GameObject& Popup(Scene& s, GameObject& screen, std::string name, std::string_view title,
                  Vec2 frame_size, std::function<void()> on_close, GameObject** popup) {
  GameObject& backdrop = s.CreateObject(std::move(name), &screen);
  backdrop.AddComponent<RectTransform>().Stretch();
  backdrop.AddComponent<Image>().color = palette::kBackdrop;
  GameObject& frame = Panel(s, backdrop, "Frame", Box{Vec2(0.5f), Vec2(0.f, -40.f), frame_size},
                            palette::kPanel, 36.f);
  frame.AddComponent<BounceStart>();
  ScrollingPattern(s, frame, frame_size, 36.f);
  Panel(s, frame, "TitleBar",
        Box{Vec2(0.5f, 1.f), Vec2(0.f, 0.f), Vec2(frame_size.x, 130.f), Vec2(0.5f, 1.f)},
        palette::kPanelLight, 36.f);
  // The title gives up 120 units on each side, which keeps it centred and leaves room for the
  // close button.
  TextLabel& t = Label(s, frame, "Title",
                       Box{Vec2(0.5f, 1.f), Vec2(0.f, -65.f), Vec2(frame_size.x - 240.f, 100.f)},
                       title, 56.f, palette::kGold);
  t.bold = true;
  CloseButton(s, frame, std::move(on_close));
  // The popup is handed over hidden, so the caller has to activate the backdrop to show it.
  // `popup` is written without a test and must not be null.
  backdrop.SetActive(false);
  *popup = &backdrop;
  return frame;
}

}  // namespace ui_kit
