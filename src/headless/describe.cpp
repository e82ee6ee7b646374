/*
 * Writes scene objects out as text for inspection. DescribeObject prints the object's own lines
 * and then calls DescribeComponent for each component, which joins the class name from ClassName
 * with the details from State. The small helpers at the top give numbers, vectors, colours and
 * strings one common format. Nothing here changes the objects it reads.
 */
#include "headless/describe.h"

#include <cctype>
#include <sstream>
#include <typeinfo>

#include "headless/show.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "ui/motion.h"
#include "world/ore.h"

namespace headless {

namespace {

std::string F(float v) { return Decimal(v); }
std::string V(Vec2 v) { return "(" + F(v.x) + ", " + F(v.y) + ")"; }
std::string V(Vec3 v) { return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ")"; }
std::string V(Vec4 v) { return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ", " + F(v.w) + ")"; }
std::string Rgba(Color c) { return "rgba" + V(Vec4(c)); }
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

const char* MeshName(Mesh m) {
  // Indexed by the enum's value, so the names must keep the order in which Mesh declares its
  // members, and a new mesh needs a name here too.
  static constexpr const char* kNames[] = {"cube", "sphere", "cylinder", "capsule", "quad", "cone"};
  return kNames[int(m)];
}

// The state worth seeing of each kind the engine provides, of the ore and of a button's squash.
std::string State(const Component& c) {
  // The first matching cast decides the text, and a cast to a base class also matches classes
  // derived from it. A test for a derived class therefore has to stand before the test for its
  // base, or its own details would not be printed.
  if (auto* t = dynamic_cast<const TextLabel*>(&c))
    return "text " + Quoted(t->text) + " color " + Rgba(t->color) + " size " + F(t->fontSize);
  if (auto* i = dynamic_cast<const Image*>(&c))
    return "sprite " + Quoted(i->sprite) + " color " + Rgba(i->color) +
           (i->raycastTarget ? " takes touches" : "");
  if (auto* raw = dynamic_cast<const RawImage*>(&c)) {
    const Rect& uv = raw->uvRect;
    return "texture " + Quoted(raw->texture) + " color " + Rgba(raw->color) + " uv " +
           V(Vec4(uv.x, uv.y, uv.w, uv.h));
  }
  if (auto* squash = dynamic_cast<const BounceBtn*>(&c))
    return std::string(squash->is_Pressed ? "pressed" : "released") +
           (squash->Squashing ? " moving" : " at rest");
  if (auto* f = dynamic_cast<const FillBar*>(&c))
    return "fill " + F(f->fill()) + " color " + Rgba(f->color);
  if (auto* b = dynamic_cast<const Button*>(&c))
    return std::string(b->interactable ? "interactable" : "not interactable") +
           (b->pressed() ? " pressed" : "");
  if (auto* j = dynamic_cast<const VirtualJoystick*>(&c))
    return "value " + V(j->value()) + (j->held() ? " held" : "");
  if (auto* r = dynamic_cast<const RectTransform*>(&c))
    return "anchors " + V(r->anchorMin) + "-" + V(r->anchorMax) + " position " +
           V(r->anchoredPosition) + " size " + V(r->sizeDelta);
  if (auto* m = dynamic_cast<const MeshRenderer*>(&c))
    return std::string("mesh ") + MeshName(m->mesh) + " color " + Rgba(m->color) + " tiling " +
           V(m->baseMapST);
  if (auto* col = dynamic_cast<const Collider*>(&c)) {
    const Bounds& b = col->bounds();
    // Any shape other than Box is printed as a sphere, so a new collider shape needs its own case
    // here.
    return std::string(col->shape == ColliderShape::Box ? "box" : "sphere") +
           (col->isTrigger ? " trigger" : "") + (col->enabled() ? "" : " disabled") + " bounds " +
           V(b.min) + "-" + V(b.max);
  }
  if (auto* rb = dynamic_cast<const Rigidbody*>(&c))
    return "velocity " + V(rb->velocity) + (rb->isKinematic ? " kinematic" : "");
  if (auto* a = dynamic_cast<const AudioSource*>(&c))
    return "clip " + std::to_string(a->clip) + " volume " + F(a->volume) +
           (a->isPlaying() ? " playing" : "") + (a->loop ? " loop" : "");
  if (auto* ft = dynamic_cast<const FloatingText*>(&c))
    return "showing " + std::to_string(ft->liveCount());
  if (auto* line = dynamic_cast<const AimLine*>(&c)) return "end " + V(line->endPoint);
  if (auto* cone = dynamic_cast<const SightCone*>(&c))
    return "angle " + F(cone->angle) + " distance " + F(cone->distance);
  if (auto* ore = dynamic_cast<const Ore*>(&c))
    return "kind " + std::to_string(ore->Ore_num) + " health " + Exact(ore->Health_now) + " of " +
           Exact(ore->Health_max) + " gold " + Exact(ore->Gold);
  // A kind with no case above gives an empty string, and DescribeComponent then prints the class
  // name without a colon.
  return {};
}

}  // namespace

// Only the forms a component's class takes: a name, or names nested in namespaces and classes
// ("N...E"). The C++ library's whole demangler would be 16 KiB of the page's compressed download.
std::string ClassName(std::string_view mangled) {
  // Each name is stored as its length in decimal followed by its characters. "10Drone_Item" gives
  // Drone_Item, and "N10drone_view4BarsE" gives drone_view::Bars: the N is dropped, two names are
  // read, and the E is left over for the check at the end.
  std::string_view rest = mangled;
  bool nested = !rest.empty() && rest.front() == 'N';
  if (nested) rest.remove_prefix(1);
  std::string name;
  // The cast matters because isdigit is undefined for negative values, which a plain char can
  // hold.
  while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) {
    size_t length = 0, digits = 0;
    for (; digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])); digits++)
      length = length * 10 + size_t(rest[digits] - '0');
    // Comparing with what remains after the digits keeps substr and remove_prefix inside the text.
    // Adding digits and length instead could wrap around for a huge length.
    if (length == 0 || length > rest.size() - digits) return std::string(mangled);
    std::string_view part = rest.substr(digits, length);
    rest.remove_prefix(digits + length);
    if (!name.empty()) name += "::";
    // An unnamed namespace is mangled as a name beginning with _GLOBAL__N, so
    // "N12_GLOBAL__N_13FooE" reads as (anonymous namespace)::Foo. Taking exactly 12 characters
    // keeps the final 1 apart from the 3 that follows.
    name += part.starts_with("_GLOBAL__N") ? "(anonymous namespace)" : part;
    // Outside the N...E form only one name is allowed, so anything after it stays in rest and
    // fails the final check.
    if (!nested) break;
  }
  if (nested && rest == "E") rest = {};
  // Leftover text means a form this parser does not cover, such as the template arguments in
  // "3FooIiE", and the whole input is returned instead of a partial name.
  return name.empty() || !rest.empty() ? std::string(mangled) : name;
}

std::string DescribeComponent(const Component& component) {
  std::string state = State(component);
  // typeid on a reference to a polymorphic object gives its actual class, so a Drone_Item passed
  // as a Component is named Drone_Item.
  return ClassName(typeid(component).name()) + (state.empty() ? "" : ": " + state);
}

std::string DescribeObject(const GameObject& o) {
  std::ostringstream out;
  const Transform& t = o.transform();
  out << o.Path() << (o.activeSelf() ? " active" : " inactive")
      << (o.activeInHierarchy() ? "" : " (hidden by a parent)");
  if (!o.tag.empty()) out << " tag " << o.tag;
  out << " layer " << o.layer << "\n";
  // Position, rotation and scale are relative to the parent; only the last position is in world
  // space, so the two positions can differ for a child object.
  out << "  transform: position " << V(t.localPosition()) << " rotation " << V(t.localEulerAngles())
      << " scale " << V(t.localScale()) << " world " << V(t.position()) << "\n";
  for (const auto& c : o.components()) out << "  " << DescribeComponent(*c) << "\n";
  return out.str();
}

}  // namespace headless
