// Building blocks for the interface: panels, labels, icons, buttons, bars and popups with the
// game's palette. Used only while the scene is built.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/widgets.h"

namespace ui_kit {

namespace palette {
inline const Color kBackdrop{0.02f, 0.03f, 0.06f, 0.72f};
inline const Color kPanel{0.12f, 0.14f, 0.2f, 0.97f};
inline const Color kPanelLight{0.2f, 0.23f, 0.31f, 1.f};
inline const Color kCard{0.17f, 0.2f, 0.27f, 1.f};
inline const Color kHudBar{0.05f, 0.06f, 0.1f, 0.78f};
inline const Color kButton{0.98f, 0.72f, 0.18f, 1.f};
inline const Color kButtonBlue{0.24f, 0.55f, 0.95f, 1.f};
inline const Color kButtonGreen{0.16f, 0.56f, 0.3f, 1.f};  // white text reads at 4:1
inline const Color kButtonRed{0.9f, 0.33f, 0.3f, 1.f};
inline const Color kButtonGrey{0.38f, 0.4f, 0.46f, 1.f};
inline const Color kText{1.f, 1.f, 1.f, 1.f};
inline const Color kTextDim{0.72f, 0.76f, 0.84f, 1.f};
inline const Color kTextDark{0.1f, 0.08f, 0.05f, 1.f};
inline const Color kGold{1.f, 0.84f, 0.25f, 1.f};
inline const Color kBarFill{0.35f, 0.85f, 0.45f, 1.f};
inline const Color kBarBack{0.06f, 0.07f, 0.1f, 1.f};
// A button that carries white and red figures (prices, counts): both read on it.
inline const Color kButtonDeep{0.28f, 0.2f, 0.42f, 1.f};
}  // namespace palette

struct Box {
  Vec2 anchor{0.5f};   // point of the parent the box hangs from
  Vec2 position{0.f};  // offset of the pivot from the anchor
  Vec2 size{100.f};
  Vec2 pivot{0.5f};
};

// A bare object with a rect.
GameObject& Node(Scene& s, GameObject& parent, std::string name, const Box& box);
// A node that fills its parent, inset by margins (left, bottom, right, top).
GameObject& Fill(Scene& s, GameObject& parent, std::string name, Vec4 margins = Vec4(0.f));
GameObject& Panel(Scene& s, GameObject& parent, std::string name, const Box& box, Color color,
                  float radius = 24.f);
TextLabel& Label(Scene& s, GameObject& parent, std::string name, const Box& box,
                 std::string_view text, float size, Color color = palette::kText,
                 TextAlign align = TextAlign::Center);
Image& Icon(Scene& s, GameObject& parent, std::string name, const Box& box, std::string sprite);
// Makes `o` a button that squashes while pressed: every button of the game is made here.
Button& AddButton(GameObject& o);
Button& MakeButton(Scene& s, GameObject& parent, std::string name, const Box& box, Color color,
                   std::string_view text, float text_size, std::function<void()> on_click);
FillBar& Bar(Scene& s, GameObject& parent, std::string name, const Box& box, Color fill,
             float initial = 0.f);

// A repeated pattern over the whole of `parent` (of `size` canvas units), drifting slowly: the
// texture of a panel.
RawImage& ScrollingPattern(Scene& s, GameObject& parent, Vec2 size, float radius,
                           Color color = Color(1.f, 1.f, 1.f, 0.07f));
// An endless gentle beat of `o`'s scale, up to `size` times and back every `period` seconds.
// Not for a button itself, whose scale its press squash owns: beat a part of it instead.
void Beat(GameObject& o, float size, float period);
// Shows `objs` one after another, `cool` seconds apart, each popping in, whenever `host`
// becomes active. Only for objects that are always shown with their panel.
void RevealInTurn(GameObject& host, const std::vector<GameObject*>& objs, float cool = 0.12f);

// The red close button of every popup and panel, by default in the top right corner of `frame`.
Button& CloseButton(Scene& s, GameObject& frame, std::function<void()> on_close,
                    const Box& box = Box{Vec2(1.f), Vec2(-75.f, -65.f), Vec2(100.f)});

// A popup: a full-screen backdrop that swallows touches, a centred frame with a title and a
// close button; the frame pops in when shown and its pattern drifts. Returns the frame to fill; the
// popup object is the backdrop (returned in `popup`).
GameObject& Popup(Scene& s, GameObject& screen, std::string name, std::string_view title,
                  Vec2 frame_size, std::function<void()> on_close, GameObject** popup);

}  // namespace ui_kit
