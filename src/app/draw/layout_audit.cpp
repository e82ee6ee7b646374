#include "app/draw/layout_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/draw/text_layout.h"

namespace {

constexpr float kSlack = 1.f;  // canvas units a box may be missed by (rounding)
// The line box reaches above and below the letters' ink: a box this many ems shorter than the
// lines still shows them whole.
constexpr float kInkInsetEm = 0.2f;
constexpr float kLeastContrast = 3.f;
// The field behind the interface: pale stone and dark ground.
constexpr Color kGrounds[] = {Color(0.62f, 0.6f, 0.56f, 1.f), Color(0.1f, 0.09f, 0.08f, 1.f)};

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(Vec3 c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(Vec3 a, Vec3 b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h &&
         b.y + kSlack < a.y + a.h;
}

bool Within(const Rect& r, Vec2 canvas) {
  return r.x >= -kSlack && r.y >= -kSlack && r.x + r.w <= canvas.x + kSlack &&
         r.y + r.h <= canvas.y + kSlack;
}

std::string Figures(const char* format, float a, float b) {
  char text[96];
  std::snprintf(text, sizeof(text), format, double(a), double(b));
  return text;
}

std::string Name(const Rect& r) {
  return Figures("[%.0f,%.0f ", r.x, r.y) + Figures("%.0fx%.0f]", r.w, r.h);
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
  for (const GameObject* up = b->parent(); up; up = up->parent()) {
    if (up == a) return true;
  }
  return false;
}

class Auditor {
 public:
  Auditor(const Scene& scene, Vec2 canvas, GlyphCache& glyphs,
          const std::vector<const GameObject*>& overlays)
      : scene_(scene), canvas_(canvas), glyphs_(glyphs), overlays_(overlays) {}

  std::vector<LayoutFault> Run() {
    Rect full{0.f, 0.f, canvas_.x, canvas_.y};
    for (const GameObject* root : scene_.roots()) {
      if (root->GetComponent<Canvas>() && root->activeInHierarchy()) Walk(root, full);
    }
    CheckControls();
    for (const Text& t : texts_) CheckContrast(t);
    return std::move(faults_);
  }

 private:
  struct Drawn {
    const GameObject* object;
    Rect rect;
    Color color;
    bool catches = false;  // takes presses
  };
  // What a control may be covered by: a panel at least this opaque, or text.
  static constexpr float kSolidAlpha = 0.5f;
  static constexpr float kOpaqueAlpha = 0.95f;  // and one that hides what is under it
  struct Element {
    const GameObject* object;
    Rect rect;
    bool text;
    float alpha = 1.f;
  };
  // A label to hold to its contrast once everything drawn after it is known.
  struct Text {
    const GameObject* object;
    const TextLabel* label;
    Rect box;               // what its text takes
    size_t drawn, element;  // what was drawn before it; its own element
  };
  struct Control {
    const GameObject* object;
    Rect rect;
    size_t first_own;    // the control's own panel, if it has one
    size_t first_after;  // the first element drawn after the control itself
    size_t target;       // its place among the things that take presses
  };

  void Fault(LayoutFault::Kind kind, const GameObject& o, std::string detail) {
    faults_.push_back({kind, o.Path(), std::move(detail)});
  }

  void Walk(const GameObject* o, const Rect& parent) {
    if (!o->activeInHierarchy()) return;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    Rect r = rt && !o->GetComponent<Canvas>() ? rt->Resolve(parent) : parent;
    size_t first_own = elements_.size();
    bool visible = false;
    auto solid = [&](const Rect& at, Color color, bool catches = false) {
      drawn_.push_back({o, at, color, catches});
      if (color.a >= kSolidAlpha) elements_.push_back({o, at, false, color.a});
    };
    if (const Image* img = o->GetComponent<Image>(); img && img->color.a > 0.f) {
      if (img->sprite.empty()) solid(r, img->color, img->raycastTarget);
      visible = true;
    }
    if (const RawImage* raw = o->GetComponent<RawImage>(); raw && raw->color.a > 0.f) {
      drawn_.push_back({o, r, raw->color});
      visible = true;
    }
    if (const FillBar* bar = o->GetComponent<FillBar>()) {
      solid(r, bar->background);
      Rect filled = r;
      if (bar->vertical) {
        filled.h *= bar->fill();
      } else {
        filled.w *= bar->fill();
      }
      drawn_.push_back({o, filled, bar->color});
      visible = true;
    }
    const TextLabel* label = o->GetComponent<TextLabel>();
    if (label && !label->text.empty() && label->color.a > 0.f) {
      Rect box = CheckLabel(*o, *label, r);
      texts_.push_back({o, label, box, drawn_.size(), elements_.size()});
      elements_.push_back({o, box, true});
      visible = true;
    }
    bool control = o->GetComponent<Button>() || o->GetComponent<DragArea>();
    bool target = o->GetComponent<Button>() || o->GetComponent<VirtualJoystick>() ||
                  (o->GetComponent<Image>() && o->GetComponent<Image>()->raycastTarget);
    if (control) controls_.push_back({o, r, first_own, elements_.size(), targets_.size()});
    if (target || control) targets_.push_back({o, r});
    if ((visible || control) && rt && !Within(r, canvas_)) {
      Fault(LayoutFault::OffScreen, *o,
            Name(r) + " on a canvas of " + Name({0.f, 0.f, canvas_.x, canvas_.y}));
    }
    for (const Transform* child : o->transform().children()) Walk(child->gameObject(), r);
  }

  // Returns the box the text takes.
  Rect CheckLabel(const GameObject& o, const TextLabel& label, const Rect& r) {
    TextStyle style{label.fontSize, label.bold, label.align, label.valign, true};
    TextBlock block = layout_.Layout(label.text, style, r, glyphs_, laid_);
    int allowed =
        std::max(label.lines, 1 + int(std::count(label.text.begin(), label.text.end(), '\n')));
    std::string quoted = "\"" + label.text + "\" ";
    if (block.lines > allowed) {
      Fault(LayoutFault::Wrap, o,
            quoted + "takes " + std::to_string(block.lines) + " lines, made for " +
                std::to_string(allowed) + " in " + Name(r));
    }
    float ink_height = block.size.y - kInkInsetEm * label.fontSize;
    if (block.size.x > r.w + kSlack || ink_height > r.h + kSlack) {
      Fault(LayoutFault::Cut, o,
            quoted + Figures("needs %.0f x %.0f", block.size.x, ink_height) + " in " + Name(r));
    }
    float w = std::min(block.size.x, r.w);
    float x0 = r.x;
    if (label.align == TextAlign::Center) x0 = r.x + (r.w - w) * 0.5f;
    if (label.align == TextAlign::Right) x0 = r.x + r.w - w;
    float cy = r.y + r.h * 0.5f;
    if (label.valign == TextVAlign::Top) cy = r.y + r.h - block.size.y * 0.5f;
    if (label.valign == TextVAlign::Bottom) cy = r.y + block.size.y * 0.5f;
    return Rect{x0, cy - block.size.y * 0.5f, w, block.size.y};
  }

  // Text wholly under an opaque panel drawn after it cannot be seen, and needs no contrast.
  bool Covered(const Text& t) const {
    const Rect& b = t.box;
    for (size_t j = t.element + 1; j < elements_.size(); j++) {
      const Element& e = elements_[j];
      const Rect& a = e.rect;
      if (!e.text && e.alpha >= kOpaqueAlpha && a.x <= b.x && a.y <= b.y &&
          a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h)
        return true;
    }
    return false;
  }

  void CheckContrast(const Text& t) {
    if (Covered(t)) return;
    const TextLabel& label = *t.label;
    float worst = 1e9f;
    Vec3 worst_text(0.f), worst_back(0.f);
    for (float along : {0.15f, 0.5f, 0.85f}) {
      Vec2 p(t.box.x + t.box.w * along, t.box.y + t.box.h * 0.5f);
      for (const Color& ground : kGrounds) {
        Vec3 back(ground);
        for (size_t k = 0; k < t.drawn; k++) {
          const Drawn& d = drawn_[k];
          if (d.rect.Contains(p)) back = glm::mix(back, Vec3(d.color), d.color.a);
        }
        Vec3 text = glm::mix(back, Vec3(label.color), label.color.a);
        // A see-through layer drawn after the text dims the text and its ground alike, unless it
        // is a popup's backdrop (it takes presses) or a passing message: what those cover is out
        // of play for the moment.
        bool in_play = true;
        for (size_t k = t.drawn; k < drawn_.size() && in_play; k++) {
          const Drawn& d = drawn_[k];
          if (!d.rect.Contains(p)) continue;
          in_play = !d.catches && (!InOverlay(d.object) || InOverlay(t.object));
          back = glm::mix(back, Vec3(d.color), d.color.a);
          text = glm::mix(text, Vec3(d.color), d.color.a);
        }
        if (!in_play) continue;
        float ratio = ContrastRatio(text, back);
        if (ratio < worst) {
          worst = ratio;
          worst_text = text;
          worst_back = back;
        }
      }
    }
    if (worst < kLeastContrast) {
      char detail[160];
      std::snprintf(detail, sizeof(detail),
                    "\"%s\" %.2f:1, text (%.2f %.2f %.2f) on (%.2f %.2f %.2f)", label.text.c_str(),
                    double(worst), double(worst_text.r), double(worst_text.g), double(worst_text.b),
                    double(worst_back.r), double(worst_back.g), double(worst_back.b));
      Fault(LayoutFault::Contrast, *t.object, detail);
    }
  }

  static GameObject* Owner(const GameObject* o) {
    for (; o; o = o->parent()) {
      if (o->GetComponent<Button>() || o->GetComponent<DragArea>())
        return const_cast<GameObject*>(o);
    }
    return nullptr;
  }
  static bool InSubtree(const GameObject* root, const GameObject* o) {
    return o == root || IsAncestor(root, o);
  }

  // Whether a press at the control's centre comes to it. Something drawn over the centre that
  // is no control (a popup's backdrop, a panel) hides it from the finger on purpose; another
  // control there overlaps it, a fault.
  bool Reachable(const Control& c) {
    Vec2 p = c.rect.center();
    const GameObject* covering = nullptr;
    for (size_t k = c.target + 1; k < targets_.size(); k++) {
      const auto& [o, r] = targets_[k];
      if (InSubtree(c.object, o) || !r.Contains(p)) continue;
      const GameObject* owner = Owner(o);
      if (!owner || o->GetComponent<VirtualJoystick>()) return false;
      if (!covering) covering = owner;
    }
    if (!covering) return true;
    Fault(LayoutFault::Overlap, *covering,
          "covers the centre of " + c.object->Path() + " " + Name(c.rect));
    return false;
  }

  bool InOverlay(const GameObject* o) const {
    for (const GameObject* overlay : overlays_) {
      if (InSubtree(overlay, o)) return true;
    }
    return false;
  }

  // A panel drawn after element k and before `end` covers it.
  bool Hidden(const Element& e, size_t k, size_t end) const {
    for (size_t j = k + 1; j < end && j < elements_.size(); j++) {
      const Element& over = elements_[j];
      if (over.text) continue;
      const Rect& a = over.rect;
      const Rect& b = e.rect;
      if (a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h) return true;
    }
    return false;
  }

  void CheckControls() {
    std::vector<const Control*> live;
    for (const Control& c : controls_) {
      if (Reachable(c)) live.push_back(&c);
    }
    // Two controls a finger reaches overlap.
    for (size_t i = 0; i < live.size(); i++) {
      for (size_t j = i + 1; j < live.size(); j++) {
        const Control& a = *live[i];
        const Control& b = *live[j];
        if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object) ||
            !Overlap(a.rect, b.rect))
          continue;
        Fault(LayoutFault::Overlap, *b.object,
              Name(b.rect) + " over " + a.object->Path() + " " + Name(a.rect));
      }
    }
    // A panel drawn over a reachable control, or text of something else drawn over or under it.
    for (const Control* c : live) {
      for (size_t k = 0; k < elements_.size(); k++) {
        const Element& e = elements_[k];
        bool over = k >= c->first_after;
        if (e.object == c->object || IsAncestor(c->object, e.object) ||
            IsAncestor(e.object, c->object) || !Overlap(e.rect, c->rect) || (!over && !e.text) ||
            (!over && Hidden(e, k, c->first_own)) || InOverlay(e.object))
          continue;
        Fault(LayoutFault::Overlap, *e.object,
              std::string(e.text ? "text " : "panel ") + Name(e.rect) +
                  (over ? " over " : " under ") + c->object->Path() + " " + Name(c->rect));
      }
    }
  }

  const Scene& scene_;
  Vec2 canvas_;
  GlyphCache& glyphs_;
  const std::vector<const GameObject*>& overlays_;
  TextLayout layout_;
  std::vector<LaidItem> laid_;
  std::vector<Drawn> drawn_;
  std::vector<Element> elements_;
  std::vector<Text> texts_;
  std::vector<Control> controls_;
  std::vector<std::pair<const GameObject*, Rect>> targets_;  // in drawing order
  std::vector<LayoutFault> faults_;
};

}  // namespace

const char* LayoutFaultName(LayoutFault::Kind kind) {
  switch (kind) {
    case LayoutFault::Wrap:
      return "wrap";
    case LayoutFault::Cut:
      return "cut";
    case LayoutFault::Overlap:
      return "overlap";
    case LayoutFault::OffScreen:
      return "off screen";
    case LayoutFault::Contrast:
      return "contrast";
  }
  return "?";
}

std::vector<LayoutFault> AuditLayout(const Scene& scene, Vec2 canvas, GlyphCache& glyphs,
                                     const std::vector<const GameObject*>& overlays) {
  return Auditor(scene, canvas, glyphs, overlays).Run();
}
