// Interface widgets as data: the core fills them in, the client draws them and feeds pointer
// input back through UiInput. Rects follow anchors, pivot, size and offset in canvas units; the
// reference canvas is 1080 x 1920 (portrait), origin bottom-left, y up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

struct Rect {
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;  // bottom-left corner and size
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};
  Vec2 sizeDelta{100.f};

  // Fixed-size rect at an anchor point (both anchors equal).
  void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_point = Vec2(0.5f));
  // Fills the parent, inset by the given margins (left, bottom, right, top).
  void Stretch(Vec4 margins = Vec4(0.f));
  // This rect inside a parent rect; scale is not applied (the client applies it around the pivot).
  Rect Resolve(const Rect& parent) const;
};

// Root of an interface; its size in canvas units follows the screen by the match rule, but is
// never smaller than the reference resolution on either axis, so every control stays on screen.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.f;  // 0 = match width, 1 = match height
  // Canvas units per screen pixel are 1 / ScaleFactor.
  float ScaleFactor(Vec2 screen) const;
  Vec2 CanvasSize(Vec2 screen) const { return screen / ScaleFactor(screen); }
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// Text with inline icon tags "<sprite=N>": icon N of the label's own sprite sheet, or of the
// shared one (0 gold, 1 dia, 2 ruby) when the label has none.
class TextLabel : public Component {
 public:
  std::string text;
  std::vector<std::string> spriteSheet;  // picture names by icon index
  Color color{1.f};
  float fontSize = 40.f;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool bold = false;
  Color outline{0.f, 0.f, 0.f, 0.f};  // alpha 0: no outline
  // The lines the label is made for: longer text wraps at spaces only onto more than one; the
  // layout audit holds every label to it (explicit line breaks count as made for).
  int lines = 1;

  void SetText(std::string_view t) {
    if (text != t) text.assign(t);
  }
};

class Image : public Component {
 public:
  std::string sprite;  // picture id; empty draws a plain panel of `color`
  Color color{1.f};
  float cornerRadius = 0.f;  // canvas units
  bool raycastTarget = true;
};

// A picture repeated over the rect through a texture rectangle in picture units: a rectangle of
// size 2 shows the picture twice across, and moving its position scrolls the pattern.
class RawImage : public Component {
 public:
  std::string texture;  // picture id
  Color color{1.f};
  Rect uvRect{0.f, 0.f, 1.f, 1.f};
  float cornerRadius = 0.f;  // canvas units
};

// An image drawn filled to a fraction of its width (or height).
class FillBar : public Component {
 public:
  Color color{1.f};
  Color background{0.f, 0.f, 0.f, 0.f};
  float cornerRadius = 0.f;
  bool vertical = false;

  float fill() const { return fill_; }
  void SetFill(float f) { fill_ = f < 0.f ? 0.f : (f > 1.f ? 1.f : (f != f ? 0.f : f)); }

 private:
  float fill_ = 0.f;
};

class Button : public Component {
 public:
  using Handler = std::function<void()>;
  bool interactable = true;

  void AddOnClick(Handler h) { on_click_.push_back(std::move(h)); }
  void AddOnDown(Handler h) { on_down_.push_back(std::move(h)); }
  void AddOnUp(Handler h) { on_up_.push_back(std::move(h)); }

  void Click();
  void PointerDown();
  void PointerUp();
  bool pressed() const { return pressed_; }  // drawn with the pressed look
  void OnDisable() { pressed_ = false; }

 private:
  std::vector<Handler> on_click_, on_down_, on_up_;
  bool pressed_ = false;
};

// An on-screen stick. Its rect is the touch area; a press there places the stick's base, and
// dragging moves the knob. The reading is the knob offset over the stick radius, at most 1 long.
class VirtualJoystick : public Component {
 public:
  float radius = 130.f;    // canvas units
  Vec2 restPosition{0.f};  // where the stick is drawn while idle, relative to the area's centre

  Vec2 value() const { return value_; }
  void SetValue(Vec2 v);  // for the console and keyboard controls
  bool held() const { return held_; }
  Vec2 basePosition() const { return base_; }  // canvas units, while held
  Vec2 knobPosition() const { return base_ + value_ * radius; }

  void BeginDrag(Vec2 canvas_point);
  void Drag(Vec2 canvas_point);
  void EndDrag();
  void OnDisable() { EndDrag(); }

 private:
  Vec2 value_{0.f};
  Vec2 base_{0.f};
  bool held_ = false;
};

// A surface a pointer drags across (a scrolling strip). Once the pointer has moved kThreshold
// canvas units from its press the drag begins: a button pressed under it lets go without a click,
// and every move reports its horizontal and vertical travel in screen pixels.
class DragArea : public Component {
 public:
  static constexpr float kThreshold = 12.f;
  std::function<void()> onBeginDrag;
  std::function<void(Vec2 pixels)> onDrag;
  std::function<void()> onEndDrag;
  bool dragging() const { return dragging_; }
  void OnDisable() { dragging_ = false; }

 private:
  friend class UiInput;
  bool dragging_ = false;
};

// Routes canvas-space pointer events to buttons and sticks, topmost first (later in drawing
// order = on top). One instance per scene, owned by the host.
class UiInput {
 public:
  explicit UiInput(Scene& scene) : scene_(scene) {}
  void SetCanvasSize(Vec2 size) { canvas_size_ = size; }
  void PointerDown(int pointer, Vec2 canvas_point);
  void PointerMove(int pointer, Vec2 canvas_point);
  void PointerUp(int pointer, Vec2 canvas_point);
  // A mouse press. Widgets take it as they take a finger, but a stick only on its drawn ring,
  // with the stick's base at the ring's centre; false when the press is on the open field (on
  // the desktop the mouse aims there).
  bool MouseDown(int pointer, Vec2 canvas_point);
  // The centre of a stick's ring while no finger holds it, in canvas units.
  Vec2 StickRest(const VirtualJoystick& stick) const;
  // False while something drawn over the stick's ring takes its presses (a popup, the exit
  // panel): keys must not steer then either.
  bool Reachable(const VirtualJoystick& stick) const;
  // The rect of an object on the canvas it belongs to.
  Rect RectOf(const GameObject& object) const;
  // Topmost active object with a raycast target under the point, or null.
  GameObject* HitTest(Vec2 canvas_point) const;

 private:
  struct Capture {
    int pointer = -1;
    Button* button = nullptr;
    VirtualJoystick* stick = nullptr;
    DragArea* drag = nullptr;
    Vec2 last{0.f};  // where the pointer was at its press or its last reported drag
  };
  void DragMove(Capture& c, Vec2 canvas_point);
  Scene& scene_;
  Vec2 canvas_size_{1080.f, 1920.f};
  std::array<Capture, 8> captures_{};
};
