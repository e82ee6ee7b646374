/*
 * Works and inspects the interface by object path. A path command checks its word count, finds the
 * object through Lookup, then acts or prints; a non-empty return is the error. Button commands
 * call the component directly, while drag sends pointer events through a UiInput, which needs the
 * canvas size worked out from the screen size that `screen` sets. The handlers refer to the scene,
 * which must outlive their use.
 */
#include "headless/scene_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "headless/describe.h"
#include "platform/widgets.h"

namespace headless {

namespace {

std::string NeedArgs(Console::Args args, size_t n, const char* usage) {
  return args.size() == n ? std::string() : std::string("usage: ") + usage;
}

// On success error is left as it was, so a caller that starts with an empty one can return it in
// both cases.
GameObject* Lookup(Scene& scene, const std::string& path, std::string& error) {
  GameObject* o = scene.Find(path);
  if (!o) error = "no object at '" + path + "'";
  return o;
}

// Depth first, a parent before its children. Inactive objects are listed and descended into as
// well, so hidden panels can be found by path.
void PrintTree(std::ostream& out, GameObject& o) {
  out << o.Path() << " " << (o.activeInHierarchy() ? "active" : "inactive");
  if (const TextLabel* label = o.GetComponent<TextLabel>()) out << " \"" << label->text << "\"";
  out << "\n";
  for (Transform* child : o.transform().children()) PrintTree(out, *child->gameObject());
}

// The path is looked up at each call, not when the command is registered, so widgets made later
// are found and no pointer to a destroyed one is kept.
template <class F>
Console::Handler ButtonCommand(Scene& scene, const char* usage, F action) {
  return [&scene, usage, action](Console::Args args, std::ostream&) -> std::string {
    if (auto e = NeedArgs(args, 1, usage); !e.empty()) return e;
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    if (!o) return error;
    Button* b = o->GetComponent<Button>();
    if (!b) return "'" + args[0] + "' is not a button";
    // The action below reaches the component without any hit test, so an inactive button has to be
    // refused here.
    if (!o->activeInHierarchy()) return "'" + args[0] + "' is not active";
    action(*b);
    return {};
  };
}

// A drag across the widget at `path` by `dx` canvas units, as a finger makes it: a press at the
// widget's middle, moves of kStep (a finger's travel in a frame or two; the last one shorter),
// and the release where the finger stopped.
std::string DragWidget(Scene& scene, const std::string& path, float dx) {
  static constexpr float kStep = 50.f;
  std::string error;
  GameObject* o = Lookup(scene, path, error);
  if (!o) return error;
  if (!o->activeInHierarchy()) return "'" + path + "' is not active";
  // The canvas is looked for only on the topmost ancestor, since its size sets the units for
  // everything below it.
  GameObject* root = o;
  while (root->parent()) root = root->parent();
  const Canvas* canvas = root->GetComponent<Canvas>();
  if (!canvas || !o->GetComponent<RectTransform>()) return "'" + path + "' is not a widget";
  // A separate UiInput for this one drag: press, moves and release all happen within this call,
  // with no frame played between them.
  UiInput input(scene);
  input.SetCanvasSize(canvas->CanvasSize(scene.input().screenSize));
  Vec2 at = input.RectOf(*o).center();
  input.PointerDown(0, at);
  // The distance is split evenly: a dx of -120 gives ceil(120 / 50) = 3 moves of -40. Each is
  // measured from the starting point, so rounding does not add up. A dx of 0 still makes one move.
  int steps = std::max(1, int(std::ceil(std::abs(dx) / kStep)));
  for (int i = 1; i <= steps; i++)
    input.PointerMove(0, at + Vec2(dx * float(i) / float(steps), 0.f));
  input.PointerUp(0, at + Vec2(dx, 0.f));
  return {};
}

}  // namespace

void RegisterSceneCommands(Console& console, Scene& scene) {
  // The whole sequence of a tap. The press and release commands each send only their half and do
  // not call Click.
  console.Register("click", "click PATH", ButtonCommand(scene, "click PATH", [](Button& b) {
                     b.PointerDown();
                     b.PointerUp();
                     b.Click();
                   }));
  // Nothing here lets go of the button, so a script can play frames while it is held and then use
  // release.
  console.Register("press", "press PATH",
                   ButtonCommand(scene, "press PATH", [](Button& b) { b.PointerDown(); }));
  console.Register("release", "release PATH",
                   ButtonCommand(scene, "release PATH", [](Button& b) { b.PointerUp(); }));
  console.Register("drag", "drag PATH DX", [&scene](Console::Args args, std::ostream&) {
    if (auto e = NeedArgs(args, 2, "drag PATH DX"); !e.empty()) return e;
    char* end = nullptr;
    float dx = std::strtof(args[1].c_str(), &end);
    // An end still at the start means no number was read, and a leftover character means trailing
    // text, as in "12px". strtof also accepts "inf" and "nan", hence isfinite. The 1e5 limit keeps
    // a drag to 100000 / 50 = 2000 moves.
    if (end == args[1].c_str() || *end != '\0' || !std::isfinite(dx) || std::abs(dx) > 1e5f)
      return std::string("drag: DX must be a number of canvas units, such as -250");
    return DragWidget(scene, args[0], dx);
  });
  console.Register("tree", "tree [PATH]", [&scene](Console::Args args, std::ostream& out) {
    if (args.size() > 1) return std::string("usage: tree [PATH]");
    if (args.empty()) {
      for (GameObject* root : scene.roots()) PrintTree(out, *root);
      return std::string();
    }
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    // When the object was found, error is still empty and the return reports success.
    if (o) PrintTree(out, *o);
    return error;
  });
  console.Register("inspect", "inspect PATH", [&scene](Console::Args args, std::ostream& out) {
    if (auto e = NeedArgs(args, 1, "inspect PATH"); !e.empty()) return e;
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    if (o) out << DescribeObject(*o);
    return error;
  });
  console.Register("text", "text PATH", [&scene](Console::Args args, std::ostream& out) {
    if (auto e = NeedArgs(args, 1, "text PATH"); !e.empty()) return e;
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    if (!o) return error;
    const TextLabel* label = o->GetComponent<TextLabel>();
    if (!label) return "'" + args[0] + "' has no text";
    out << label->text << "\n";
    return std::string();
  });
  // Where a widget is on the screen, as fractions of the canvas from its top-left corner (the
  // page's vs_locate says the same): what a tool that clicks a real window needs.
  console.Register("locate", "locate PATH", [&scene](Console::Args args, std::ostream& out) {
    if (auto e = NeedArgs(args, 1, "locate PATH"); !e.empty()) return e;
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    if (!o) return error;
    GameObject* root = o;
    while (root->parent()) root = root->parent();
    const Canvas* canvas = root->GetComponent<Canvas>();
    if (!canvas || !o->GetComponent<RectTransform>()) return "'" + args[0] + "' is not a widget";
    Vec2 size = canvas->CanvasSize(scene.input().screenSize);
    UiInput input(scene);
    input.SetCanvasSize(size);
    Rect r = input.RectOf(*o);
    char text[128];
    // The rect's y runs up from the bottom edge, so its top is y + h and has to be turned over. On
    // a canvas 1000 high, y 700 and h 100 print 1 - 800 / 1000 = 0.2000 as the top and 0.1000 as
    // the height.
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f\n", double(r.x / size.x),
                  double(1.f - (r.y + r.h) / size.y), double(r.w / size.x), double(r.h / size.y));
    out << text;
    return std::string();
  });
  // The window size the interface is laid out for, as a client reports its window's: with it,
  // locate answers for a window of that shape. A window's client sets its own every frame.
  console.Register("screen", "screen WIDTH HEIGHT", [&scene](Console::Args args, std::ostream&) {
    if (auto e = NeedArgs(args, 2, "screen WIDTH HEIGHT"); !e.empty()) return e;
    char* end_w = nullptr;
    char* end_h = nullptr;
    // An empty word parses as 0 and an overflowing one is clamped to the limits of long; both then
    // fall outside 64 to 16384.
    long w = std::strtol(args[0].c_str(), &end_w, 10), h = std::strtol(args[1].c_str(), &end_h, 10);
    if (*end_w || *end_h || w < 64 || h < 64 || w > 16384 || h > 16384)
      return std::string("screen: WIDTH and HEIGHT must be whole numbers of pixels, 64 to 16384");
    // Drag and locate work out the canvas size afresh on each call, so the next one already uses
    // this.
    scene.input().screenSize = Vec2(float(w), float(h));
    return std::string();
  });
  // An inactive object is an answer, "false", not an error; only a path that finds nothing fails.
  console.Register("active", "active PATH", [&scene](Console::Args args, std::ostream& out) {
    if (auto e = NeedArgs(args, 1, "active PATH"); !e.empty()) return e;
    std::string error;
    GameObject* o = Lookup(scene, args[0], error);
    if (o) out << (o->activeInHierarchy() ? "true" : "false") << "\n";
    return error;
  });
}

}  // namespace headless
