/*
 * Turns anchors and offsets into canvas rectangles and routes pointer presses, moves and releases
 * to buttons, sticks and drag strips. A press is tested against rects resolved from the canvas
 * root down, and the widgets it lands on are stored in a capture slot keyed by pointer id. Later
 * moves and the release go to that capture wherever the pointer has gone, and a click also needs
 * the release to land on the same button. Points must be in the units of the canvas size set on
 * UiInput.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

// --- RectTransform, Canvas -------------------------------------------------------------------

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_point) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivot_point;
}

void RectTransform::Stretch(Vec4 margins) {
  anchorMin = Vec2(0.f);
  anchorMax = Vec2(1.f);
  pivot = Vec2(0.5f);
  // Offsets: left/bottom move the lower corner in, right/top the upper corner.
  sizeDelta = Vec2(-(margins.x + margins.z), -(margins.y + margins.w));
  // With margins 10 left and 30 right in a parent 100 wide, the width is 100 - 40 = 60 and the
  // offset -10, so Resolve puts the centre at 40 and the rect spans 10 to 70.
  anchoredPosition = Vec2((margins.x - margins.z) * 0.5f, (margins.y - margins.w) * 0.5f);
}

Rect RectTransform::Resolve(const Rect& parent) const {
  Vec2 lo(parent.x + parent.w * anchorMin.x, parent.y + parent.h * anchorMin.y);
  Vec2 hi(parent.x + parent.w * anchorMax.x, parent.y + parent.h * anchorMax.y);
  Vec2 size = (hi - lo) + sizeDelta;
  // With equal anchors hi - lo is zero, so sizeDelta is the whole size and the pivot only picks
  // which point of the rect sits at the position.
  Vec2 anchor_ref = lo + (hi - lo) * pivot;
  Vec2 pivot_pos = anchor_ref + anchoredPosition;
  Vec2 corner = pivot_pos - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

// A 1920 x 1080 screen would match width at 1.78, but the height allows only 0.5625; that wins,
// and the canvas becomes about 3413 x 1920 units.
float Canvas::ScaleFactor(Vec2 screen) const {
  if (screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  // Interpolated in log space so that width and height matching meet smoothly.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  // Never larger than what fits the whole reference canvas: between a phone's shape and 16:9 the
  // width match alone would push the lower and side controls off the screen.
  return std::exp2(std::min(lw + (lh - lw) * matchWidthOrHeight, std::min(lw, lh)));
}

// --- Button ----------------------------------------------------------------------------------

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  // Handlers run straight from the vector, so one must not add another to the same list while it
  // is called.
  for (const Handler& h : on_click_) h();
}

void Button::PointerDown() {
  if (!interactable || !isActiveAndEnabled()) return;
  pressed_ = true;
  for (const Handler& h : on_down_) h();
}

void Button::PointerUp() {
  bool was = pressed_;
  pressed_ = false;
  // interactable is not checked here: a button made non-interactable mid-press still hears its
  // release, so whatever its down handlers began can end.
  if (!was && !isActiveAndEnabled()) return;
  for (const Handler& h : on_up_) h();
}

// --- VirtualJoystick -------------------------------------------------------------------------

static Vec2 ClampLength(Vec2 v) {
  // NaN would fail the length test below and infinity would divide into NaN, so both read as a
  // centred stick.
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vec2(0.f);
  // Squared in double: a huge reading would overflow a float square to infinity.
  double x = v.x, y = v.y, len2 = x * x + y * y;
  if (len2 <= 1.0) return v;
  double len = std::sqrt(len2);
  return Vec2(float(x / len), float(y / len));
}

void VirtualJoystick::SetValue(Vec2 v) { value_ = ClampLength(v); }

void VirtualJoystick::BeginDrag(Vec2 canvas_point) {
  held_ = true;
  base_ = canvas_point;
  value_ = Vec2(0.f);
}

void VirtualJoystick::Drag(Vec2 canvas_point) {
  // A capture can outlive the hold, as when the stick is disabled under a finger; its later moves
  // are then ignored. With radius 130, a point 65 units right of the base reads 0.5.
  if (held_) value_ = ClampLength((canvas_point - base_) / radius);
}

void VirtualJoystick::EndDrag() {
  held_ = false;
  value_ = Vec2(0.f);
}

// --- UiInput ---------------------------------------------------------------------------------

namespace {

bool IsTarget(const GameObject& o) {
  // Buttons and sticks take presses even without an image. A drag area alone does not: it needs a
  // raycast image on itself or a target among its children.
  if (o.GetComponent<Button>() || o.GetComponent<VirtualJoystick>()) return true;
  const Image* img = o.GetComponent<Image>();
  return img && img->raycastTarget;
}

template <class T>
T* InSelfOrParents(GameObject* o) {
  for (; o; o = o->parent()) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace

Rect UiInput::RectOf(const GameObject& object) const {
  const GameObject* parent = object.parent();
  // The recursion ends at the canvas, whose own RectTransform is ignored, or at an object with no
  // parent; both fill the whole canvas.
  if (!parent || object.GetComponent<Canvas>()) return {0.f, 0.f, canvas_size_.x, canvas_size_.y};
  Rect pr = RectOf(*parent);
  const RectTransform* rt = object.GetComponent<RectTransform>();
  return rt ? rt->Resolve(pr) : pr;
}

GameObject* UiInput::HitTest(Vec2 canvas_point) const {
  GameObject* top = nullptr;
  // Depth-first in drawing order: later objects draw over earlier ones.
  auto walk = [&](auto& self, GameObject* o, const Rect& parent_rect) -> void {
    if (!o->activeInHierarchy()) return;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    Rect r = rt ? rt->Resolve(parent_rect) : parent_rect;
    // Children are tested even when the point lies outside their parent, so a child that sticks
    // out can still be pressed.
    if (rt && IsTarget(*o) && r.Contains(canvas_point)) top = o;
    for (Transform* child : o->transform().children()) self(self, child->gameObject(), r);
  };
  Rect full{0.f, 0.f, canvas_size_.x, canvas_size_.y};
  for (GameObject* root : scene_.roots()) {
    if (root->GetComponent<Canvas>()) walk(walk, root, full);
  }
  return top;
}

Vec2 UiInput::StickRest(const VirtualJoystick& stick) const {
  return RectOf(*stick.gameObject()).center() + stick.restPosition;
}

bool UiInput::Reachable(const VirtualJoystick& stick) const {
  GameObject* hit = HitTest(StickRest(stick));
  // The hit may be a picture inside the stick, so its nearest stick ancestor is compared rather
  // than the hit itself.
  return hit && InSelfOrParents<VirtualJoystick>(hit) == &stick;
}

bool UiInput::MouseDown(int pointer, Vec2 canvas_point) {
  GameObject* hit = HitTest(canvas_point);
  if (!hit) return false;
  VirtualJoystick* stick = InSelfOrParents<VirtualJoystick>(hit);
  if (!stick) {
    PointerDown(pointer, canvas_point);
    return true;
  }
  Vec2 rest = StickRest(*stick);
  if (glm::distance(canvas_point, rest) > stick->radius) return false;
  // Pressing at the centre and then moving to the real point deflects the stick at once, where a
  // finger's press would start it at zero.
  PointerDown(pointer, rest);
  PointerMove(pointer, canvas_point);
  return true;
}

void UiInput::PointerDown(int pointer, Vec2 canvas_point) {
  GameObject* hit = HitTest(canvas_point);
  if (!hit) return;
  Capture* slot = nullptr;
  for (Capture& c : captures_) {
    // The pointer's own slot wins over an earlier free one, so a repeated press never leaves two
    // captures for it. With every slot taken by others, the press is dropped.
    if (c.pointer == pointer || (!slot && c.pointer < 0)) slot = &c;
  }
  if (!slot) return;
  *slot = {pointer, nullptr, nullptr, nullptr, canvas_point};
  // A press on a strip may become a drag of it, even on one of the strip's buttons.
  slot->drag = InSelfOrParents<DragArea>(hit);
  if (auto* stick = InSelfOrParents<VirtualJoystick>(hit)) {
    slot->stick = stick;
    stick->BeginDrag(canvas_point);
  } else if (auto* button = InSelfOrParents<Button>(hit)) {
    if (!button->interactable) {
      // Freeing the slot also forgets the strip recorded above, so a drag cannot start on a
      // non-interactable button.
      slot->pointer = -1;
      return;
    }
    slot->button = button;
    button->PointerDown();
  } else if (!slot->drag) {
    slot->pointer = -1;  // swallowed by a panel
  }
}

void UiInput::DragMove(Capture& c, Vec2 canvas_point) {
  DragArea& d = *c.drag;
  if (!d.dragging_) {
    // c.last stays at the press point until the threshold is reached, so the first reported drag
    // includes that travel: 12 canvas units on a canvas twice the screen's width are 6 pixels.
    if (glm::distance(canvas_point, c.last) < DragArea::kThreshold) return;
    d.dragging_ = true;
    if (c.button) {
      c.button->PointerUp();
      // Without a captured button the later release cannot click it.
      c.button = nullptr;
    }
    if (d.onBeginDrag) d.onBeginDrag();
  }
  // Screen pixels, as a drag event reports them: the canvas may be larger than the screen.
  Vec2 pixels = (canvas_point - c.last) * (scene_.input().screenSize / canvas_size_);
  c.last = canvas_point;
  if (d.onDrag) d.onDrag(pixels);
}

void UiInput::PointerMove(int pointer, Vec2 canvas_point) {
  for (Capture& c : captures_) {
    if (c.pointer != pointer) continue;
    if (c.stick) c.stick->Drag(canvas_point);
    if (c.drag) DragMove(c, canvas_point);
  }
}

void UiInput::PointerUp(int pointer, Vec2 canvas_point) {
  for (Capture& c : captures_) {
    if (c.pointer != pointer) continue;
    if (c.stick) c.stick->EndDrag();
    if (c.drag && c.drag->dragging_) {
      c.drag->dragging_ = false;
      if (c.drag->onEndDrag) c.drag->onEndDrag();
    }
    if (Button* b = c.button) {
      b->PointerUp();
      // Tested after the up handlers, so a button they hid or covered does not click.
      GameObject* hit = HitTest(canvas_point);
      if (hit && InSelfOrParents<Button>(hit) == b) b->Click();
    }
    c = {};
  }
}
