/*
 * Draws the interface's small pictures from their names and keeps them side by side in one atlas
 * bitmap. PictureAtlas::Get looks a name up among the entries already made; a new name goes to
 * Paint, where PaintKnown takes the pixels from the cache or has PaintPicture run the matching
 * drawing function. Those functions layer shapes back to front on a Painter, each shape a lambda
 * that returns a signed distance in picture units. A name that matches no picture, or comes when
 * the cells have run out, gets a white square from one shared cell, told apart by the tint in its
 * entry.
 */
#include "app/draw/pictures.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/draw/art_noise.h"
#include "app/draw/boss_art.h"
#include "app/draw/ore_art.h"
#include "drones/drone_kinds.h"

namespace {

using sdf::Box;
using sdf::Circle;
using sdf::Segment;

// In picture units, so it scales with the cell: 3.5 pixels in a picture 100 pixels wide.
// FillOutlined grows the shape outward by this much, so a shape needs that margin to the picture's
// edge or its outline is cut there.
constexpr float kLine = 0.035f;  // outline width of the coloured icons

// Takes 0xRRGGBB and leaves alpha straight, as Paint expects; the painter premultiplies when it
// composites. 0xFFE470 gives about (1, 0.894, 0.439).
Vec4 Hex(uint32_t rgb, float a = 1.f) {
  return Vec4(float((rgb >> 16) & 255U) / 255.f, float((rgb >> 8) & 255U) / 255.f,
              float(rgb & 255U) / 255.f, a);
}
// Scales the colour and keeps alpha, so a factor below 1 darkens without making the paint more
// transparent. Nothing is clamped, so a factor above 1 can push a channel past 1.
Vec4 Scaled(Vec4 c, float k) { return Vec4(Vec3(c) * k, c.a); }
// With y pointing down, a positive angle turns p clockwise on screen. Applied to the sample point
// instead of the shape, it makes the shape appear turned the other way.
Vec2 Rotate(Vec2 p, Vec2 c, float deg) {
  float a = deg * math::kDeg2Rad;
  Vec2 d = p - c;
  return c + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}
// Lets a fixed array of corners go to sdf::Polygon as a span. The span only refers to the caller's
// array, which has to live until the call returns.
template <size_t N>
float Poly(Vec2 p, const std::array<Vec2, N>& pts) {
  return sdf::Polygon(p, pts);
}
// The part of a shape above the line through c at `deg`: the lit half of a bevel.
float HalfPlane(Vec2 p, Vec2 c, float deg) {
  float a = deg * math::kDeg2Rad;
  return glm::dot(p - c, Vec2(std::sin(a), -std::cos(a)));
}

// `light` and `dark` are the top and bottom of a part's gradient, `line` its outline, so a drawing
// function takes its whole colouring from one grade.
struct Grade {
  Vec4 light, dark, line;
};
// Drone and badge grades, 0 common to 4 legendary.
Grade GradeColors(int grade) {
  // Indexed by grade, so the order of the rows matters. Weapons, drones and degree badges share
  // this table, and a changed row recolours all three.
  static const std::array<Grade, 5> kGrades = {{
      {Hex(0xD6DDE4), Hex(0x8C98A6), Hex(0x2F3742)},
      {Hex(0x8CF08F), Hex(0x2FA84A), Hex(0x124A22)},
      {Hex(0x8FD3FF), Hex(0x2C7BE5), Hex(0x0F2F6B)},
      {Hex(0xE0A8FF), Hex(0x8A3FE0), Hex(0x3A1270)},
      {Hex(0xFFE680), Hex(0xF29A12), Hex(0x6B3A00)},
  }};
  // A grade outside the table takes the nearest end: 7 is drawn like 4, and -1 like 0.
  return kGrades[size_t(glm::clamp(grade, 0, 4))];
}

void Sparkle(Painter& p, Vec2 c, float r) {
  // The inner radius is only 0.22 of the outer, which pinches the four points into thin rays.
  // Shapes may capture locals by reference throughout, because Fill calls the lambda before it
  // returns and keeps no copy.
  p.Fill([&](Vec2 q) { return sdf::Star(q, c, r, r * 0.22f, 4); },
         Paint(Vec4(1.f, 1.f, 1.f, 0.95f)));
}

// Everything but the outline is measured from c and r, so the same coin serves as the full gold
// icon and as the smaller one in front of the stack. The outline stays kLine wide at either size.
void Coin(Painter& p, Vec2 c, float r) {
  auto disc = [&](Vec2 q) { return Circle(q, c, r); };
  p.FillOutlined(disc, Paint(Hex(0xFFE470), Hex(0xF0A020), c.y - r, c.y + r), Hex(0x7A4A00), kLine);
  // Taking the absolute distance and subtracting t turns a filled shape into a ring of half width
  // t. Here the band runs from 0.68 r to 0.80 r, which is 0.272 to 0.32 for a coin of radius 0.4.
  p.Tint([&](Vec2 q) { return std::abs(Circle(q, c, r * 0.74f)) - r * 0.06f; },
         Hex(0xC97A06, 0.8f));
  p.Fill([&](Vec2 q) { return sdf::Star(q, c, r * 0.42f, r * 0.19f, 5); },
         Paint(Hex(0xFFF6C8), Hex(0xFFC93A), c.y - r * 0.4f, c.y + r * 0.4f));
  // The shine is the disc cut by a slanted line a quarter radius above the centre; negating the
  // half plane keeps the cap on the upper side. Tint leaves alpha alone, so the coin's edge stays
  // as it was.
  p.Tint(
      [&](Vec2 q) {
        return sdf::Intersect(disc(q), -HalfPlane(q, c + Vec2(0.f, -r * 0.25f), -25.f));
      },
      Vec4(1.f, 1.f, 1.f, 0.22f));
}

void Gold(Painter& p) { Coin(p, Vec2(0.5f), 0.4f); }

// A single outlined polygon gives the silhouette and the base gradient, and the facets are tinted
// into it. The facets reuse the outline's corners, so a moved corner has to be moved in both
// places.
void Dia(Painter& p) {
  std::array<Vec2, 5> outline = {Vec2(0.30f, 0.22f), Vec2(0.70f, 0.22f), Vec2(0.88f, 0.40f),
                                 Vec2(0.50f, 0.86f), Vec2(0.12f, 0.40f)};
  p.FillOutlined([&](Vec2 q) { return Poly(q, outline); },
                 Paint(Hex(0xB8F0FF), Hex(0x2E7CF6), 0.22f, 0.86f), Hex(0x0E3270), kLine);
  // The upper facets stop at x = 0.42 and 0.58, leaving a middle panel that keeps the plain
  // gradient and separates the two sides. The lower facets start from the same points, so the
  // edges meet at y = 0.40.
  std::array<Vec2, 3> left = {Vec2(0.30f, 0.22f), Vec2(0.42f, 0.40f), Vec2(0.12f, 0.40f)};
  std::array<Vec2, 3> right = {Vec2(0.70f, 0.22f), Vec2(0.88f, 0.40f), Vec2(0.58f, 0.40f)};
  std::array<Vec2, 3> low_left = {Vec2(0.12f, 0.40f), Vec2(0.42f, 0.40f), Vec2(0.50f, 0.86f)};
  std::array<Vec2, 3> low_right = {Vec2(0.58f, 0.40f), Vec2(0.88f, 0.40f), Vec2(0.50f, 0.86f)};
  p.Tint([&](Vec2 q) { return Poly(q, left); }, Vec4(1.f, 1.f, 1.f, 0.45f));
  p.Tint([&](Vec2 q) { return Poly(q, right); }, Vec4(1.f, 1.f, 1.f, 0.2f));
  p.Tint([&](Vec2 q) { return Poly(q, low_left); }, Vec4(0.6f, 0.9f, 1.f, 0.35f));
  p.Tint([&](Vec2 q) { return Poly(q, low_right); }, Vec4(0.05f, 0.2f, 0.6f, 0.3f));
  Sparkle(p, Vec2(0.33f, 0.33f), 0.09f);
}

void Ruby(Painter& p) {
  std::array<Vec2, 6> outer = {Vec2(0.50f, 0.12f), Vec2(0.84f, 0.31f), Vec2(0.84f, 0.69f),
                               Vec2(0.50f, 0.88f), Vec2(0.16f, 0.69f), Vec2(0.16f, 0.31f)};
  std::array<Vec2, 6> inner;
  // Each inner corner lies halfway from the centre to its outer corner: (0.50, 0.12) becomes
  // (0.50, 0.31). The two rings therefore stay parallel, and the facets between them are even
  // trapezoids.
  for (size_t i = 0; i < 6; i++) inner[i] = Vec2(0.5f) + (outer[i] - Vec2(0.5f)) * 0.5f;
  p.FillOutlined([&](Vec2 q) { return Poly(q, outer); },
                 Paint(Hex(0xFF8597), Hex(0xC8102E), 0.12f, 0.88f), Hex(0x5C0014), kLine);
  for (size_t i = 0; i < 6; i++) {
    // Corners go out along the outer edge and back along the inner one, which keeps the quad from
    // crossing itself. The modulo joins the sixth facet to corner 0.
    std::array<Vec2, 4> facet = {outer[i], outer[(i + 1) % 6], inner[(i + 1) % 6], inner[i]};
    // 1.047 is 60 degrees in radians, one facet step. Facet 5 at the upper left gets 0.99 and is
    // the brightest, facet 2 opposite gets -0.99 and is the darkest, so the light seems to come
    // from the upper left.
    float shade = std::cos(float(i) * 1.047f + 0.9f);
    // The sign picks a pale or a dark tint and the size sets its alpha: facet 0 has shade 0.62,
    // hence pale at about 0.19. The minus in the dark branch keeps alpha positive.
    Vec4 tint =
        shade > 0.f ? Vec4(1.f, 0.9f, 0.92f, 0.3f * shade) : Vec4(0.3f, 0.f, 0.05f, -0.3f * shade);
    p.Tint([&](Vec2 q) { return Poly(q, facet); }, tint);
  }
  p.Tint([&](Vec2 q) { return Poly(q, inner); }, Vec4(1.f, 0.75f, 0.8f, 0.35f));
  Sparkle(p, Vec2(0.38f, 0.32f), 0.08f);
}

// The sword is laid out upright with its point at the top, and only the sample points are turned.
// Gradients still follow the picture's own y, since Paint is evaluated at the unturned point.
void Power(Painter& p) {
  // Turning the samples by -45 degrees turns the sword by +45: its tip at (0.5, 0.06) shows up
  // near (0.81, 0.19), in the upper right corner.
  auto r = [](Vec2 q) { return Rotate(q, Vec2(0.5f), -45.f); };
  std::array<Vec2, 5> blade = {Vec2(0.5f, 0.06f), Vec2(0.585f, 0.17f), Vec2(0.585f, 0.64f),
                               Vec2(0.415f, 0.64f), Vec2(0.415f, 0.17f)};
  Vec4 line = Hex(0x232A36);
  auto guard = [&](Vec2 q) { return Box(r(q), Vec2(0.5f, 0.665f), Vec2(0.2f, 0.045f), 0.035f); };
  auto grip = [&](Vec2 q) { return Box(r(q), Vec2(0.5f, 0.78f), Vec2(0.05f, 0.09f), 0.02f); };
  auto pommel = [&](Vec2 q) { return Circle(r(q), Vec2(0.5f, 0.89f), 0.06f); };
  auto blade_d = [&](Vec2 q) { return Poly(r(q), blade); };
  // All four outlines go down before any fill. Outlining the parts one at a time would draw a dark
  // edge across a neighbour that is already filled.
  p.Fill(blade_d, Paint(line), kLine);
  p.Fill(grip, Paint(line), kLine);
  p.Fill(pommel, Paint(line), kLine);
  p.Fill(guard, Paint(line), kLine);
  p.Fill(blade_d, Paint(Hex(0xFFFFFF), Hex(0xA8B6C6), 0.1f, 0.7f));
  // Cut in the sword's own frame, so the split follows the blade's centre line from end to end and
  // gives it a ridge.
  p.Tint([&](Vec2 q) { return sdf::Intersect(blade_d(q), r(q).x - 0.5f); },
         Vec4(0.45f, 0.55f, 0.68f, 0.5f));
  p.Fill(grip, Paint(Hex(0xC0392B), Hex(0x7A1F16), 0.6f, 0.9f));
  p.Fill(pommel, Paint(Hex(0xFFE070), Hex(0xE39A10), 0.75f, 0.95f));
  // The guard comes last because it hides the joints: it spans 0.62 to 0.71 along the sword, over
  // the blade's end at 0.64 and the grip's start at 0.69.
  p.Fill(guard, Paint(Hex(0xFFE070), Hex(0xE39A10), 0.55f, 0.8f));
}

// The outline of the lump and its material both come from OreLookOf, so a kind looks the same each
// time it is painted. The caller has already limited kind to 0 up to kOreKinds - 1.
void Ore(Painter& p, int kind) {
  OreLook look = OreLookOf(kind);
  std::array<Vec2, 9> rock;
  // Nine corners 40 degrees apart, each with its own radius from a hash of the ore's seed and the
  // corner number. Since the angle only grows, the outline cannot cross itself; the 0.88 flattens
  // it a little.
  for (size_t i = 0; i < rock.size(); i++) {
    float a = float(i) / float(rock.size()) * 6.2831853f + 0.3f;
    float rr = 0.36f + 0.07f * art::Unit(art::Hash(look.seed + uint32_t(i)));
    rock[i] = Vec2(0.5f, 0.53f) + Vec2(std::cos(a), std::sin(a) * 0.88f) * rr;
  }
  auto shape = [&](Vec2 q) { return Poly(q, rock); };
  // The dark rim is filled separately, since FillWith takes no `grow`; the material then covers
  // all of it but the outer kLine.
  p.Fill(shape, Paint(Hex(0x1E1A22)), kLine);
  float pixel = 1.f / float(p.size());
  p.FillWith(shape, [&](Vec2 q) {
    // The block's face, a little magnified so the mineral reads at icon size.
    Vec2 uv = glm::clamp((q - Vec2(0.5f)) * 1.1f + Vec2(0.5f), Vec2(0.f), Vec2(1.f));
    // The pixel size carries the same factor 1.1 as uv, because one picture pixel steps that much
    // further across the face; the anti-aliasing of small features depends on the two agreeing.
    return Vec4(OreColorAt(look, uv, pixel * 1.1f), 1.f);
  });
  p.Tint([&](Vec2 q) { return sdf::Intersect(shape(q), HalfPlane(q, Vec2(0.5f, 0.42f), 20.f)); },
         Vec4(1.f, 1.f, 1.f, 0.18f));
  p.Tint([&](Vec2 q) { return sdf::Intersect(shape(q), -HalfPlane(q, Vec2(0.5f, 0.66f), 20.f)); },
         Vec4(0.f, 0.f, 0.f, 0.25f));
}

// Builds the gun from n alone: n / 4 picks the colours, and remainders pick barrel length, stock,
// scope and drum. For n = 14 that is grade 3, a barrel of 0.32, no stock, a scope and a drum.
void Weapon(Painter& p, int n) {
  // Four numbers share a grade, and from 16 on the grade stays at 4.
  int tier = glm::clamp(n / 4, 0, 4);
  Grade g = GradeColors(tier);
  // Runs from 0.22 to 0.37. The barrel starts at x = 0.62, so the longest ends at 0.99; a larger
  // step would push it out of the picture.
  float barrel = 0.22f + 0.05f * float(n % 4);
  bool stock = n % 2 == 1, scope = n % 3 == 2, drum = n % 5 == 4;
  Vec4 metal_l = Hex(0x5A6472), metal_d = Hex(0x2E343D), line = Hex(0x15181D);
  auto body = [&](Vec2 q) { return Box(q, Vec2(0.42f, 0.45f), Vec2(0.2f, 0.08f), 0.03f); };
  auto brl = [&](Vec2 q) {
    return Box(q, Vec2(0.62f + barrel * 0.5f, 0.42f), Vec2(barrel * 0.5f, 0.035f), 0.015f);
  };
  auto grip = [&](Vec2 q) { return Box(q, Vec2(0.33f, 0.60f), Vec2(0.045f, 0.11f), 0.025f, 14.f); };
  auto mag = [&](Vec2 q) {
    return drum ? Circle(q, Vec2(0.5f, 0.6f), 0.09f)
                : Box(q, Vec2(0.5f, 0.6f), Vec2(0.035f, 0.1f), 0.015f, -8.f);
  };
  auto stk = [&](Vec2 q) {
    std::array<Vec2, 4> pts = {Vec2(0.24f, 0.39f), Vec2(0.24f, 0.50f), Vec2(0.06f, 0.58f),
                               Vec2(0.06f, 0.42f)};
    return Poly(q, pts);
  };
  auto scp = [&](Vec2 q) { return Box(q, Vec2(0.45f, 0.31f), Vec2(0.1f, 0.035f), 0.03f); };
  // The silhouette of the whole gun, with the optional parts only when this n has them. A single
  // outline around the union leaves no dark lines where parts touch, so a new part has to be added
  // here as well as filled below.
  auto parts = [&](Vec2 q) {
    float d = sdf::Union(sdf::Union(body(q), brl(q)), sdf::Union(grip(q), mag(q)));
    if (stock) d = sdf::Union(d, stk(q));
    if (scope) d = sdf::Union(d, scp(q));
    return d;
  };
  p.Fill(parts, Paint(line), kLine);
  p.Fill(brl, Paint(metal_l, metal_d, 0.38f, 0.46f));
  if (stock) p.Fill(stk, Paint(g.light, g.dark, 0.39f, 0.58f));
  p.Fill(grip, Paint(metal_l, metal_d, 0.5f, 0.7f));
  p.Fill(mag, Paint(metal_l, metal_d, 0.5f, 0.7f));
  // Filled after barrel, stock, grip and magazine, so that it covers the ends they push into it.
  p.Fill(body, Paint(g.light, g.dark, 0.37f, 0.53f));
  p.Tint([&](Vec2 q) { return Box(q, Vec2(0.42f, 0.45f), Vec2(0.16f, 0.012f)); },
         Vec4(g.line.r, g.line.g, g.line.b, 0.5f));
  if (scope) {
    p.Fill(scp, Paint(metal_l, metal_d, 0.28f, 0.35f));
    p.Fill([&](Vec2 q) { return Circle(q, Vec2(0.545f, 0.31f), 0.02f); }, Paint(Hex(0x7FE3FF)));
  }
}

// The disc's paint has alpha 0.55, and FillOutlined lays the line colour under the whole disc, not
// just around it. The grade's dark line colour therefore shows through and tints the rotor.
void DroneRotor(Painter& p, Vec2 c, Grade g) {
  p.FillOutlined([&](Vec2 q) { return Circle(q, c, 0.12f); },
                 Paint(Vec4(0.85f, 0.9f, 0.95f, 0.55f)), g.line, 0.025f);
  p.Fill([&](Vec2 q) { return Box(q, c, Vec2(0.11f, 0.018f), 0.018f, 30.f); },
         Paint(Hex(0x39414C)));
  p.Fill([&](Vec2 q) { return Circle(q, c, 0.03f); }, Paint(g.dark));
}

void Drone(Painter& p, int index) {
  // Pictures are numbered type by type, with all grades of one type in a row: index kGradeCount is
  // type 1 at grade 0. The clamp draws any higher index as the last type.
  int type = glm::clamp(index / drone_kinds::kGradeCount, 0, drone_kinds::kTypeCount - 1),
      grade = index % drone_kinds::kGradeCount;
  Grade g = GradeColors(grade);
  Vec2 c(0.5f, 0.52f);
  if (type == 0) {
    // Arms, then rotors, then the round body: each layer hides the inner ends of the one before.
    // The arms reach 0.24 along each diagonal and the rotors sit at 0.26, so they overlap without
    // a gap.
    for (Vec2 d : {Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)}) {
      p.FillOutlined([&](Vec2 q) { return Segment(q, c, c + d * 0.24f, 0.035f); },
                     Paint(Hex(0x4A525E)), g.line, 0.02f);
    }
    for (Vec2 d : {Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)})
      DroneRotor(p, c + d * 0.26f, g);
    p.FillOutlined([&](Vec2 q) { return Circle(q, c, 0.17f); },
                   Paint(g.light, g.dark, 0.35f, 0.69f), g.line, kLine);
  } else if (type == 1) {
    // Drawn before the hull, which covers its lower end: the barrel reaches down to y = 0.47 while
    // the hull starts at 0.39.
    auto barrel = [&](Vec2 q) { return Box(q, c + Vec2(0.f, -0.22f), Vec2(0.07f, 0.17f), 0.03f); };
    p.FillOutlined(barrel, Paint(Hex(0x6B7482), Hex(0x353B45), 0.1f, 0.4f), g.line, kLine);
    auto treads = [&](Vec2 q) { return Box(q, c + Vec2(0.f, 0.2f), Vec2(0.32f, 0.08f), 0.08f); };
    p.FillOutlined(treads, Paint(Hex(0x3B424C)), g.line, kLine);
    p.FillOutlined([&](Vec2 q) { return Box(q, c + Vec2(0.f, 0.03f), Vec2(0.24f, 0.16f), 0.08f); },
                   Paint(g.light, g.dark, 0.35f, 0.7f), g.line, kLine);
    p.Fill([&](Vec2 q) { return Circle(q, c + Vec2(0.f, 0.03f), 0.07f); },
           Paint(Scaled(g.dark, 0.7f)));
  } else {
    std::array<Vec2, 4> body = {c + Vec2(0.f, -0.34f), c + Vec2(0.26f, 0.f), c + Vec2(0.f, 0.3f),
                                c + Vec2(-0.26f, 0.f)};
    // Mirrors one fin to both sides by the sign of its x offsets. The body is painted afterwards,
    // over the inner edges of the fins.
    for (float s : {-1.f, 1.f}) {
      std::array<Vec2, 3> fin = {c + Vec2(0.18f * s, -0.05f), c + Vec2(0.40f * s, 0.16f),
                                 c + Vec2(0.12f * s, 0.16f)};
      p.FillOutlined([&](Vec2 q) { return Poly(q, fin); }, Paint(Hex(0x59616D)), g.line, 0.025f);
    }
    p.FillOutlined([&](Vec2 q) { return Poly(q, body); }, Paint(g.light, g.dark, 0.2f, 0.8f),
                   g.line, kLine);
    p.Fill([&](Vec2 q) { return Circle(q, c, 0.14f); }, Paint(Vec4(1.f, 0.4f, 0.5f, 0.35f)));
    p.Fill([&](Vec2 q) { return Circle(q, c, 0.075f); },
           Paint(Hex(0xFFFFFF), Hex(0xFF5A7A), 0.45f, 0.6f));
  }
  // Eye or lens, then one pip per grade step: round, in the grade's colour, so that they never
  // read as the stars a card shows beside the picture.
  if (type == 0)
    p.Fill([&](Vec2 q) { return Circle(q, c, 0.07f); },
           Paint(Hex(0xE8FBFF), Hex(0x55C7FF), 0.45f, 0.6f));
  // One pip per step above the lowest grade, so grade 0 has none.
  for (int i = 0; i < grade; i++) {
    // Centres the row whatever its length: three pips land at x = 0.41, 0.50 and 0.59, two at
    // 0.455 and 0.545.
    Vec2 pip(0.5f + (float(i) - float(grade - 1) * 0.5f) * 0.09f, 0.93f);
    p.FillOutlined([&](Vec2 q) { return Circle(q, pip, 0.03f); }, Paint(g.light), g.line, 0.015f);
  }
}

// Shares the grade colours with the drones but counts differently: degree n shows n + 1 pips, so
// the lowest degree still has one.
void DegreeBadge(Painter& p, int n) {
  Grade g = GradeColors(n);
  std::array<Vec2, 6> shield = {Vec2(0.5f, 0.08f), Vec2(0.86f, 0.2f),  Vec2(0.82f, 0.58f),
                                Vec2(0.5f, 0.92f), Vec2(0.18f, 0.58f), Vec2(0.14f, 0.2f)};
  auto s = [&](Vec2 q) { return Poly(q, shield); };
  p.FillOutlined(s, Paint(g.light, g.dark, 0.08f, 0.92f), g.line, kLine);
  // Lightens only the half right of x = 0.5, which gives the flat shield a fold down the middle.
  p.Tint([&](Vec2 q) { return sdf::Intersect(s(q), -q.x + 0.5f); }, Vec4(1.f, 1.f, 1.f, 0.18f));
  p.FillOutlined([&](Vec2 q) { return sdf::Star(q, Vec2(0.5f, 0.42f), 0.2f, 0.085f, 5); },
                 Paint(Hex(0xFFFFFF), Hex(0xFFF0B0), 0.2f, 0.6f), g.line, 0.02f);
  for (int i = 0; i <= glm::clamp(n, 0, 4); i++) {
    // With n + 1 pips the middle index is n / 2, hence n and not n - 1 in the centring: n = 2
    // gives x = 0.41, 0.50 and 0.59.
    Vec2 pip(0.5f + (float(i) - float(n) * 0.5f) * 0.09f, 0.72f);
    p.Fill([&](Vec2 q) { return Circle(q, pip, 0.032f); }, Paint(Hex(0xFFFFFF)));
  }
}

void Lock(Painter& p) {
  Vec4 line = Hex(0x2A2F38);
  // A ring cut off below y = 0.48. The body starts at 0.42 and is painted later, so the cut ends
  // stay hidden behind it.
  auto shackle = [](Vec2 q) {
    return sdf::Intersect(std::abs(Circle(q, Vec2(0.5f, 0.38f), 0.17f)) - 0.055f, q.y - 0.48f);
  };
  auto body = [](Vec2 q) { return Box(q, Vec2(0.5f, 0.64f), Vec2(0.28f, 0.22f), 0.07f); };
  p.Fill(shackle, Paint(line), kLine);
  p.Fill(shackle, Paint(Hex(0xE9EEF3), Hex(0xA5AFBB), 0.2f, 0.48f));
  p.FillOutlined(body, Paint(Hex(0xFFD95C), Hex(0xE8930C), 0.42f, 0.86f), line, kLine);
  p.Fill(
      [](Vec2 q) {
        return sdf::Union(Circle(q, Vec2(0.5f, 0.6f), 0.06f),
                          Box(q, Vec2(0.5f, 0.7f), Vec2(0.025f, 0.07f), 0.02f));
      },
      Paint(Hex(0x5A3600)));
}

void StarPicture(Painter& p) {
  auto s = [](Vec2 q) { return sdf::Star(q, Vec2(0.5f, 0.54f), 0.44f, 0.2f, 5); };
  // The white tint afterwards is cut to the star itself, so the smaller star inside cannot spill
  // past the silhouette.
  p.FillOutlined(s, Paint(Hex(0xFFF08A), Hex(0xFFAE00), 0.1f, 0.9f), Hex(0x8A4B00), kLine);
  p.Tint(
      [&](Vec2 q) { return sdf::Intersect(s(q), sdf::Star(q, Vec2(0.5f, 0.5f), 0.3f, 0.1f, 5)); },
      Vec4(1.f, 1.f, 1.f, 0.3f));
}

void Medal(Painter& p, int rank) {
  // One row per place, gold first, each holding light, dark and line colour. Places count from 1,
  // hence the - 1 in the lookup after the clamp.
  static const std::array<std::array<uint32_t, 3>, 3> kMetal = {{{0xFFEA7A, 0xF0A010, 0x7A4A00},
                                                                 {0xF4F7FA, 0xA9B4C0, 0x3A424D},
                                                                 {0xF5B27A, 0xB0642A, 0x4E2408}}};
  const auto& m = kMetal[size_t(glm::clamp(rank, 1, 3) - 1)];
  // The two bands cross: the red one runs from the upper right to the lower left, and the blue
  // one, painted second, lies over it. The disc comes after both and covers their lower ends.
  for (float s : {-1.f, 1.f}) {
    std::array<Vec2, 4> ribbon = {Vec2(0.5f - 0.2f * s, 0.04f), Vec2(0.5f - 0.04f * s, 0.04f),
                                  Vec2(0.5f + 0.12f * s, 0.5f), Vec2(0.5f - 0.05f * s, 0.5f)};
    p.FillOutlined([&](Vec2 q) { return Poly(q, ribbon); },
                   Paint(s < 0 ? Hex(0xE8384F) : Hex(0x2F7BE0)), Hex(0x1E2230), 0.025f);
  }
  Vec2 c(0.5f, 0.63f);
  p.FillOutlined([&](Vec2 q) { return Circle(q, c, 0.3f); },
                 Paint(Hex(m[0]), Hex(m[1]), 0.33f, 0.93f), Hex(m[2]), kLine);
  p.Tint([&](Vec2 q) { return std::abs(Circle(q, c, 0.22f)) - 0.018f; },
         Vec4(Vec3(Hex(m[2])), 0.45f));
  p.Fill([&](Vec2 q) { return sdf::Star(q, c, 0.14f, 0.06f, 5); },
         Paint(Vec4(1.f, 1.f, 1.f, 0.9f)));
}

// The plain place badge of the ranking rows from place 4 on: a steel plate that carries the place
// as text over it, so it has no symbol of its own.
void RankBadge(Painter& p) {
  std::array<Vec2, 6> plate = {Vec2(0.26f, 0.14f), Vec2(0.74f, 0.14f), Vec2(0.92f, 0.5f),
                               Vec2(0.74f, 0.86f), Vec2(0.26f, 0.86f), Vec2(0.08f, 0.5f)};
  // Subtracting a constant from a distance widens the shape by that much and rounds its corners,
  // so the plate is 0.03 larger than its points say.
  auto s = [&](Vec2 q) { return Poly(q, plate) - 0.03f; };
  p.FillOutlined(s, Paint(Hex(0x7D8CA3), Hex(0x3C475A), 0.1f, 0.9f), Hex(0x1A2030), kLine);
  // Adding 0.05 moves the zero line inward, so the pale ring runs inside the plate's edge and
  // parallel to it.
  p.Tint([&](Vec2 q) { return std::abs(Poly(q, plate) + 0.05f) - 0.012f; },
         Vec4(1.f, 1.f, 1.f, 0.22f));
  p.Tint([&](Vec2 q) { return sdf::Intersect(s(q), q.y - 0.5f); }, Vec4(1.f, 1.f, 1.f, 0.12f));
}

// A gold cup on a dark stand: the ranking button.
void Trophy(Painter& p) {
  Vec4 line = Hex(0x5A3200);
  auto cup = [](Vec2 q) {
    // A disc with everything above y = 0.12 cut away, which makes the flat rim. The box joined to
    // it next gives the cup straight walls down to y = 0.32.
    float bowl = sdf::Intersect(Circle(q, Vec2(0.5f, 0.2f), 0.3f), 0.12f - q.y);
    bowl = sdf::Union(bowl, Box(q, Vec2(0.5f, 0.22f), Vec2(0.3f, 0.1f), 0.02f));
    float handles = sdf::Union(std::abs(Circle(q, Vec2(0.22f, 0.32f), 0.11f)) - 0.035f,
                               std::abs(Circle(q, Vec2(0.78f, 0.32f), 0.11f)) - 0.035f);
    float stem = Box(q, Vec2(0.5f, 0.64f), Vec2(0.05f, 0.1f));
    return sdf::Union(sdf::Union(bowl, handles), stem);
  };
  auto stand = [](Vec2 q) { return Box(q, Vec2(0.5f, 0.82f), Vec2(0.24f, 0.08f), 0.03f); };
  p.FillOutlined(cup, Paint(Hex(0xFFEE8A), Hex(0xE69A12), 0.12f, 0.74f), line, kLine);
  // A separate shape from the cup, because it has its own colours; its own outline marks the seam
  // at y = 0.74.
  p.FillOutlined(stand, Paint(Hex(0x6B4A2A), Hex(0x3A2412), 0.74f, 0.9f), line, kLine);
  p.Fill([](Vec2 q) { return sdf::Star(q, Vec2(0.5f, 0.32f), 0.12f, 0.05f, 5); },
         Paint(Hex(0xFFFBE0)));
  Sparkle(p, Vec2(0.32f, 0.2f), 0.06f);
}

// The title's emblem: two pickaxes crossed over a cut gem.
void Emblem(Painter& p) {
  Vec4 line = Hex(0x1B1F2A);
  // The second pass mirrors the first and lies over it; the gem is painted last and hides the
  // place where the handles cross.
  for (float s : {-1.f, 1.f}) {
    Vec2 grip(0.5f - 0.3f * s, 0.88f), top(0.5f + 0.22f * s, 0.2f);
    auto handle = [&](Vec2 q) { return Segment(q, grip, top, 0.04f); };
    p.FillOutlined(handle, Paint(Hex(0xC98A4A), Hex(0x7A4A1E), 0.2f, 0.9f), line, kLine * 0.8f);
    // d points along the handle toward the head and n lies at right angles to it, so the head
    // follows the handle if either end is moved.
    Vec2 d = glm::normalize(top - grip), n(-d.y, d.x);
    Vec2 a = top + n * 0.2f + d * 0.02f, b = top - n * 0.2f + d * 0.02f;
    // Both arms start at the top of the handle and end 0.2 to the side and 0.06 back toward the
    // grip, which gives the pick its curve.
    auto head = [&](Vec2 q) {
      return sdf::Union(Segment(q, top, a + d * -0.08f, 0.035f),
                        Segment(q, top, b + d * -0.08f, 0.035f));
    };
    p.FillOutlined(head, Paint(Hex(0xEEF2F6), Hex(0x8A96A6), 0.05f, 0.4f), line, kLine * 0.8f);
  }
  std::array<Vec2, 5> gem = {Vec2(0.36f, 0.4f), Vec2(0.64f, 0.4f), Vec2(0.74f, 0.52f),
                             Vec2(0.5f, 0.8f), Vec2(0.26f, 0.52f)};
  p.FillOutlined([&](Vec2 q) { return Poly(q, gem); },
                 Paint(Hex(0xFFE27A), Hex(0xF08A10), 0.4f, 0.8f), Hex(0x6B3300), kLine);
  p.Tint(
      [&](Vec2 q) {
        return Poly(q,
                    std::array<Vec2, 3>{Vec2(0.36f, 0.4f), Vec2(0.5f, 0.4f), Vec2(0.34f, 0.52f)});
      },
      Vec4(1.f, 1.f, 1.f, 0.45f));
  Sparkle(p, Vec2(0.68f, 0.42f), 0.07f);
}

// Three sliders with their knobs: the settings button.
void SettingsPicture(Painter& p) {
  Vec4 line = Hex(0x1E2430);
  const std::array<float, 3> knobs = {0.32f, 0.66f, 0.46f};
  for (size_t i = 0; i < knobs.size(); i++) {
    // Rows at y = 0.26, 0.50 and 0.74. The knob's gradient is set around the same y, so each knob
    // is shaded alike.
    float y = 0.26f + 0.24f * float(i);
    p.FillOutlined([&](Vec2 q) { return Segment(q, Vec2(0.16f, y), Vec2(0.84f, y), 0.035f); },
                   Paint(Hex(0xC8D0DA)), line, kLine * 0.6f);
    p.FillOutlined([&](Vec2 q) { return Circle(q, Vec2(knobs[i], y), 0.085f); },
                   Paint(Hex(0xFFE27A), Hex(0xF0A020), y - 0.09f, y + 0.09f), line, kLine);
  }
}

// A cloud with an arrow up (saving) or down (loading): the cloud buttons.
void CloudPicture(Painter& p, bool up) {
  auto cloud = [](Vec2 q) {
    float d =
        sdf::Union(Circle(q, Vec2(0.36f, 0.52f), 0.17f), Circle(q, Vec2(0.56f, 0.42f), 0.22f));
    d = sdf::Union(d, Circle(q, Vec2(0.74f, 0.56f), 0.14f));
    return sdf::Union(d, Box(q, Vec2(0.53f, 0.62f), Vec2(0.3f, 0.08f), 0.08f));
  };
  p.FillOutlined(cloud, Paint(Hex(0xFFFFFF), Hex(0xB8D4F0), 0.2f, 0.72f), Hex(0x24446E), kLine);
  // Up and down differ only in these numbers. The shaft runs from tail to tip, and `back` points
  // from the tip toward the tail, so its sign turns the head around.
  float tip = up ? 0.3f : 0.72f, tail = up ? 0.74f : 0.34f;
  Vec4 arrow = Hex(0x2C7BE5);
  p.Fill([&](Vec2 q) { return Segment(q, Vec2(0.53f, tail), Vec2(0.53f, tip), 0.045f); },
         Paint(arrow));
  float back = up ? 0.14f : -0.14f;
  p.Fill(
      [&](Vec2 q) {
        // Going up, the point is at y = 0.258 and the base at 0.44; going down, at 0.762 and 0.58.
        // The point lies a little past the shaft's end, so the shaft does not blunt it.
        return Poly(q, std::array<Vec2, 3>{Vec2(0.53f, tip - back * 0.3f), Vec2(0.39f, tip + back),
                                           Vec2(0.67f, tip + back)});
      },
      Paint(arrow));
}

void Arrow(Painter& p) {
  std::array<Vec2, 7> pts = {Vec2(0.12f, 0.40f), Vec2(0.52f, 0.40f), Vec2(0.52f, 0.20f),
                             Vec2(0.90f, 0.50f), Vec2(0.52f, 0.80f), Vec2(0.52f, 0.60f),
                             Vec2(0.12f, 0.60f)};
  // The 0.02 rounds the corners. Plain white without an outline leaves the final colour to
  // whatever tint the picture is shown with.
  p.Fill([&](Vec2 q) { return Poly(q, pts) - 0.02f; }, Paint(Vec4(1.f)));
}

// A stub of an admission ticket, notched on both sides, with a star in the middle.
void TicketPicture(Painter& p) {
  Vec4 line = Hex(0x3A2A10);
  // The notch circles are centred exactly on the ticket's left and right edges, x = 0.08 and 0.92,
  // so each one bites out a half disc. They are part of the shape, so the outline follows them.
  auto stub = [](Vec2 q) {
    float body = Box(q, Vec2(0.5f), Vec2(0.42f, 0.27f), 0.05f);
    float notches =
        sdf::Union(Circle(q, Vec2(0.08f, 0.5f), 0.09f), Circle(q, Vec2(0.92f, 0.5f), 0.09f));
    return sdf::Subtract(body, notches);
  };
  p.FillOutlined(stub, Paint(Hex(0xFFE08A), Hex(0xF0A020), 0.25f, 0.75f), line, kLine);
  p.Fill([](Vec2 q) { return Segment(q, Vec2(0.3f, 0.3f), Vec2(0.3f, 0.7f), 0.012f); },
         Paint(Vec4(0.35f, 0.22f, 0.05f, 0.6f)));
  p.Fill([](Vec2 q) { return sdf::Star(q, Vec2(0.6f, 0.5f), 0.15f, 0.065f, 5, -90.f); },
         Paint(Hex(0xFFFFFF), Hex(0xFFF1C0)));
}

// Two loops crossing in the middle, for the endless run.
void Infinity(Painter& p) {
  // The rings reach to x = 0.53 and 0.47, so they overlap in a narrow band at the middle. Joined
  // in one shape, they share an outline with no line across that band.
  auto loops = [](Vec2 q) {
    float left = std::abs(Circle(q, Vec2(0.3f, 0.5f), 0.17f)) - 0.06f;
    float right = std::abs(Circle(q, Vec2(0.7f, 0.5f), 0.17f)) - 0.06f;
    return sdf::Union(left, right);
  };
  p.FillOutlined(loops, Paint(Hex(0x8FF0FF), Hex(0x5A7CFF), 0.3f, 0.7f), Hex(0x14183A), kLine);
  p.Fill([](Vec2 q) { return Circle(q, Vec2(0.24f, 0.42f), 0.035f); },
         Paint(Vec4(1.f, 1.f, 1.f, 0.8f)));
}

void Clock(Painter& p) {
  p.FillOutlined([](Vec2 q) { return Circle(q, Vec2(0.5f), 0.38f); },
                 Paint(Hex(0xFFFFFF), Hex(0xD8E2F0)), Hex(0x1C2438), kLine);
  p.Fill(
      [](Vec2 q) {
        return sdf::Union(Segment(q, Vec2(0.5f), Vec2(0.5f, 0.24f), 0.04f),
                          Segment(q, Vec2(0.5f), Vec2(0.68f, 0.58f), 0.04f));
      },
      Paint(Hex(0x1C2438)));
  // Painted last to cover the joint of the two hands.
  p.Fill([](Vec2 q) { return Circle(q, Vec2(0.5f), 0.05f); }, Paint(Hex(0xF04A3A)));
}

// A lattice of diamond rings with dots between them, white so the image colour tints it. It
// repeats seamlessly: a shape cut by one edge is completed by its copy at the opposite edge.
void Diamonds(Painter& p) {
  // |x| + |y| grows by the square root of 2 per unit along the diagonal; the factor 0.7071 brings
  // that back to 1. Without it the edges would be too sharp, and the painter's tile test could
  // skip tiles the shape reaches.
  auto diamond = [](Vec2 q, Vec2 c, float r) {
    Vec2 d = glm::abs(q - c);
    return (d.x + d.y - r) * 0.7071f;
  };
  // The centre ring is whole, and each of the four corner rings shows a quarter. Repeated, four
  // quarters make one ring, so moving or dropping one corner breaks the pattern at the seams.
  static constexpr Vec2 kRings[] = {{0.5f, 0.5f}, {0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
  static constexpr Vec2 kDots[] = {{0.5f, 0.f}, {0.f, 0.5f}, {1.f, 0.5f}, {0.5f, 1.f}};
  p.Fill(
      [&](Vec2 q) {
        float d = 1e9f;
        for (Vec2 c : kRings) d = sdf::Union(d, std::abs(diamond(q, c, 0.3f)) - 0.022f);
        for (Vec2 c : kDots) d = sdf::Union(d, Circle(q, c, 0.045f));
        return d;
      },
      Paint(Vec4(1.f)));
}

void Check(Painter& p) {
  // Both strokes share the point (0.42, 0.76), which gives a smooth corner, and their union is
  // filled once, so the edges are not blended twice where they overlap.
  p.Fill(
      [](Vec2 q) {
        return sdf::Union(Segment(q, Vec2(0.18f, 0.52f), Vec2(0.42f, 0.76f), 0.075f),
                          Segment(q, Vec2(0.42f, 0.76f), Vec2(0.84f, 0.26f), 0.075f));
      },
      Paint(Vec4(1.f)));
}

void Close(Painter& p) {
  p.Fill(
      [](Vec2 q) {
        return sdf::Union(Segment(q, Vec2(0.22f), Vec2(0.78f), 0.075f),
                          Segment(q, Vec2(0.78f, 0.22f), Vec2(0.22f, 0.78f), 0.075f));
      },
      Paint(Vec4(1.f)));
}

void CoinStack(Painter& p) {
  Vec4 line = Hex(0x7A4A00);
  // From the bottom up, at y = 0.80, 0.69, 0.58 and 0.47, so each coin covers the top of the one
  // beneath and only the last shows its full face.
  for (int i = 0; i < 4; i++) {
    Vec2 c(0.38f, 0.8f - float(i) * 0.11f);
    // The coin's edge: a straight band with the lower half of an ellipse hanging below it. The top
    // face, painted next, hides the upper part.
    auto side = [&](Vec2 q) {
      return sdf::Union(Box(q, c + Vec2(0.f, 0.03f), Vec2(0.26f, 0.03f)),
                        sdf::Ellipse(q, c + Vec2(0.f, 0.06f), Vec2(0.26f, 0.08f)));
    };
    p.FillOutlined(side, Paint(Hex(0xE8961A)), line, 0.025f);
    p.FillOutlined([&](Vec2 q) { return sdf::Ellipse(q, c, Vec2(0.26f, 0.08f)); },
                   Paint(Hex(0xFFE070), Hex(0xF5B02A), c.y - 0.08f, c.y + 0.08f), line, 0.02f);
  }
  Coin(p, Vec2(0.68f, 0.6f), 0.24f);
}

void Buff(Painter& p) {
  auto disc = [](Vec2 q) { return Circle(q, Vec2(0.5f), 0.42f); };
  p.FillOutlined(disc, Paint(Hex(0xFFB347), Hex(0xF0442A), 0.08f, 0.92f), Hex(0x6A1A0A), kLine);
  for (int i = 0; i < 2; i++) {
    // Two chevrons at y = 0.4 and 0.6, each with its point 0.1 above that and its ends 0.1 below.
    float y = 0.4f + float(i) * 0.2f;
    p.Fill(
        [&](Vec2 q) {
          return sdf::Union(Segment(q, Vec2(0.3f, y + 0.1f), Vec2(0.5f, y - 0.1f), 0.05f),
                            Segment(q, Vec2(0.5f, y - 0.1f), Vec2(0.7f, y + 0.1f), 0.05f));
        },
        Paint(Vec4(1.f)));
  }
}

// The buffs' sign: a shield in violet and blue with a white rising arrow and two sparkles.
void BuffShield(Painter& p) {
  std::array<Vec2, 6> shield = {Vec2(0.5f, 0.07f), Vec2(0.86f, 0.19f), Vec2(0.83f, 0.56f),
                                Vec2(0.5f, 0.93f), Vec2(0.17f, 0.56f), Vec2(0.14f, 0.19f)};
  auto s = [&](Vec2 q) { return Poly(q, shield) - 0.02f; };
  p.FillOutlined(s, Paint(Hex(0x9B7BFF), Hex(0x3A5BE8), 0.07f, 0.93f), Hex(0x1C1B5E), kLine);
  p.Tint([&](Vec2 q) { return sdf::Intersect(s(q), -q.x + 0.5f); }, Vec4(1.f, 1.f, 1.f, 0.16f));
  std::array<Vec2, 7> arrow = {Vec2(0.5f, 0.22f),  Vec2(0.7f, 0.46f),  Vec2(0.58f, 0.46f),
                               Vec2(0.58f, 0.72f), Vec2(0.42f, 0.72f), Vec2(0.42f, 0.46f),
                               Vec2(0.3f, 0.46f)};
  p.FillOutlined([&](Vec2 q) { return Poly(q, arrow) - 0.01f; },
                 Paint(Hex(0xFFFFFF), Hex(0xCFE6FF), 0.22f, 0.72f), Hex(0x1C1B5E), 0.02f);
  Sparkle(p, Vec2(0.27f, 0.3f), 0.07f);
  Sparkle(p, Vec2(0.74f, 0.64f), 0.055f);
}

// A present in red with a golden ribbon and bow: the timed bonus.
void Gift(Painter& p) {
  Vec4 line = Hex(0x4A0E12);
  auto box = [](Vec2 q) { return Box(q, Vec2(0.5f, 0.66f), Vec2(0.31f, 0.24f), 0.03f); };
  auto lid = [](Vec2 q) { return Box(q, Vec2(0.5f, 0.4f), Vec2(0.36f, 0.09f), 0.03f); };
  auto loops = [](Vec2 q) {
    return sdf::Union(sdf::Ellipse(q, Vec2(0.38f, 0.24f), Vec2(0.12f, 0.07f)),
                      sdf::Ellipse(q, Vec2(0.62f, 0.24f), Vec2(0.12f, 0.07f)));
  };
  // The bow goes first so that the lid overlaps its lower edge; the knot is added at the end, on
  // top of both loops.
  p.FillOutlined(loops, Paint(Hex(0xFFE070), Hex(0xF0A020), 0.17f, 0.31f), line, kLine);
  p.FillOutlined(box, Paint(Hex(0xF0504A), Hex(0xB01E2A), 0.42f, 0.9f), line, kLine);
  p.FillOutlined(lid, Paint(Hex(0xFF6B5E), Hex(0xD02A30), 0.31f, 0.49f), line, kLine);
  auto ribbon = [](Vec2 q) { return Box(q, Vec2(0.5f, 0.6f), Vec2(0.065f, 0.3f)); };
  // Cutting the ribbon to box and lid together keeps it inside the present, including the rounded
  // corners.
  p.Fill([&](Vec2 q) { return sdf::Intersect(ribbon(q), sdf::Union(box(q), lid(q))); },
         Paint(Hex(0xFFE070), Hex(0xF0A020), 0.31f, 0.9f));
  p.FillOutlined([](Vec2 q) { return Circle(q, Vec2(0.5f, 0.29f), 0.06f); },
                 Paint(Hex(0xFFE070), Hex(0xF0A020), 0.23f, 0.35f), line, 0.025f);
  p.Tint([&](Vec2 q) { return sdf::Intersect(box(q), -q.x + 0.3f); }, Vec4(1.f, 1.f, 1.f, 0.14f));
  Sparkle(p, Vec2(0.84f, 0.2f), 0.08f);
}

// A soft white halo with faint rays, tinted by its Image: the shine behind an offer.
void Glow(Painter& p) {
  const Vec2 c(0.5f);
  // The disc touches the picture's edge at 0.5, where the alpha has already fallen to zero, so the
  // shine has no visible rim.
  p.FillWith([&](Vec2 q) { return Circle(q, c, 0.5f); },
             [&](Vec2 q) {
               float d = glm::length(q - c) / 0.5f;
               float a = std::atan2(q.y - c.y, q.x - c.x);
               // One full wave every 45 degrees, which makes eight rays.
               float rays = 0.5f + 0.5f * std::cos(a * 8.f);
               float fall = glm::clamp(1.f - d * d, 0.f, 1.f);
               // Halfway out, d = 0.5, the falloff is 0.75 to the power 1.5, about 0.65. That is
               // the alpha on a ray; between two rays it is 0.55 of that, about 0.36.
               return Vec4(1.f, 1.f, 1.f, std::pow(fall, 1.5f) * (0.55f + 0.45f * rays * rays));
             });
}

void Rebirth(Painter& p) {
  Vec2 c(0.5f);
  auto arc = [&](Vec2 q) {
    float ring = std::abs(Circle(q, c, 0.3f)) - 0.075f;
    return sdf::Intersect(ring,
                          -sdf::Intersect(q.x - 0.5f, -(q.y - 0.5f)));  // gap at the upper right
  };
  auto head = [&](Vec2 q) {
    std::array<Vec2, 3> t = {Vec2(0.5f, 0.05f), Vec2(0.5f, 0.35f), Vec2(0.72f, 0.2f)};
    return Poly(q, t);
  };
  // Ring and arrowhead are outlined and filled as one shape, so no dark line separates them and
  // one gradient runs across both.
  auto all = [&](Vec2 q) { return sdf::Union(arc(q), head(q)); };
  Vec4 line = Hex(0x2E0F5E);
  p.Fill(all, Paint(line), kLine);
  p.Fill(all, Paint(Hex(0xD6B0FF), Hex(0x7B3FE4), 0.15f, 0.85f));
  p.Fill([&](Vec2 q) { return sdf::Star(q, c, 0.13f, 0.05f, 4); }, Paint(Hex(0xFFF2A8)));
}

void Gear(Painter& p) {
  Vec2 c(0.5f);
  auto gear = [&](Vec2 q) {
    float d = Circle(q, c, 0.3f);
    // Eight teeth, 0.785 radians or 45 degrees apart, each turned by the same angle so it points
    // outward. They span 0.265 to 0.415 from the centre and so overlap the disc of radius 0.3.
    for (int i = 0; i < 8; i++)
      d = sdf::Union(
          d, Box(q, c + Vec2(std::cos(float(i) * 0.785f), std::sin(float(i) * 0.785f)) * 0.34f,
                 Vec2(0.075f, 0.06f), 0.02f, float(i) * 45.f));
    // The hole is cut after the teeth are joined, and as part of the shape it gets an outline too.
    return sdf::Subtract(d, Circle(q, c, 0.12f));
  };
  p.FillOutlined(gear, Paint(Hex(0xEEF2F6), Hex(0x9AA6B4), 0.1f, 0.9f), Hex(0x323A46), kLine);
  p.Tint([&](Vec2 q) { return std::abs(Circle(q, c, 0.2f)) - 0.02f; },
         Vec4(0.3f, 0.35f, 0.42f, 0.35f));
}

// A gold box of `size` (1 to 3) seen from the front and a little above, the larger ones with
// straps and a gem.
void GoldBoxPicture(Painter& p, int size) {
  const Vec4 line = Hex(0x4A2A00);
  auto lid = [&](Vec2 q) {
    return Poly(q, std::array<Vec2, 4>{Vec2(0.2f, 0.3f), Vec2(0.8f, 0.3f), Vec2(0.9f, 0.45f),
                                       Vec2(0.1f, 0.45f)});
  };
  auto front = [&](Vec2 q) { return Box(q, Vec2(0.5f, 0.64f), Vec2(0.4f, 0.2f), 0.03f); };
  // Used only for the outline, so lid and front share one dark border; each is then filled with
  // its own gradient.
  auto all = [&](Vec2 q) { return sdf::Union(lid(q), front(q)); };
  p.Fill(all, Paint(line), kLine);
  p.Fill(lid, Paint(Hex(0xFFF1A8), Hex(0xF6C23A), 0.3f, 0.45f));
  p.Fill(front, Paint(Hex(0xFFD54A), Hex(0xC77A0A), 0.44f, 0.84f));
  p.Tint(
      [&](Vec2 q) {
        return std::abs(Box(q, Vec2(0.5f, 0.64f), Vec2(0.34f, 0.14f), 0.02f)) - 0.012f;
      },
      Hex(0x7A4500, 0.7f));
  // The extras add up: size 2 has the strap and clasp, size 3 has those and the gem above the lid.
  if (size >= 2) {
    p.Fill([&](Vec2 q) { return Box(q, Vec2(0.5f, 0.62f), Vec2(0.05f, 0.23f)); },
           Paint(Hex(0x7A4500)));
    p.Fill([&](Vec2 q) { return Box(q, Vec2(0.5f, 0.56f), Vec2(0.075f, 0.06f), 0.02f); },
           Paint(Hex(0xFFF6C8), Hex(0xE0A020)));
  }
  if (size == 3) {
    p.FillOutlined([&](Vec2 q) { return sdf::Star(q, Vec2(0.5f, 0.2f), 0.12f, 0.05f, 4); },
                   Paint(Hex(0xFFB0C0), Hex(0xE0284A)), line, kLine * 0.6f);
    Sparkle(p, Vec2(0.78f, 0.22f), 0.07f);
  }
  Sparkle(p, Vec2(0.24f, 0.52f), 0.05f + 0.015f * float(size));
}

// "kind:<n>" with a number; false if name has another kind or no number.
bool Numbered(std::string_view name, std::string_view kind, int& n) {
  // The `<=` also turns down a bare prefix such as "ore:", so at least one character is left to
  // parse.
  if (name.size() <= kind.size() || name.substr(0, kind.size()) != kind) return false;
  std::string_view digits = name.substr(kind.size());
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must use up the rest of the name: "ore:5x" fails, and so do a negative number and
  // one too large for int. A failed call may still have changed n, so n counts only after true.
  return ec == std::errc() && end == digits.data() + digits.size() && n >= 0;
}

}  // namespace

// Returns false without touching p when the name is unknown or its number is out of range, so the
// caller can put something else there. Expects an empty Painter, since the pictures composite over
// what it holds.
bool PaintPicture(std::string_view name, Painter& p) {
  int n = 0;
  // The limits on n are checked here, not in the drawing functions. "medal:4" parses but fails its
  // limit, then falls through the remaining tests to false. A new numbered picture needs its own
  // limit in its branch.
  if (name == "icon:gold")
    Gold(p);
  else if (name == "icon:dia")
    Dia(p);
  else if (name == "icon:ruby")
    Ruby(p);
  else if (name == "icon:power")
    Power(p);
  else if (Numbered(name, "ore:", n) && n < kOreKinds)
    Ore(p, n);
  else if (Numbered(name, "weapon:", n) && n < 64)
    Weapon(p, n);
  else if (Numbered(name, "drone:", n) && n < drone_kinds::kPictureCount)
    Drone(p, n);
  else if (Numbered(name, "degree:", n) && n < drone_kinds::kGradeCount)
    DegreeBadge(p, n);
  else if (Numbered(name, "medal:", n) && n >= 1 && n <= 3)
    Medal(p, n);
  else if (Numbered(name, "goldbox:", n) && n >= 1 && n <= 3)
    GoldBoxPicture(p, n);
  else if (Numbered(name, "boss:", n) && n < 50)
    PaintBossPicture(p, n);
  else if (name == "rank_badge")
    RankBadge(p);
  else if (name == "trophy")
    Trophy(p);
  else if (name == "emblem")
    Emblem(p);
  else if (name == "settings")
    SettingsPicture(p);
  else if (name == "cloud_up" || name == "cloud_down")
    CloudPicture(p, name == "cloud_up");
  else if (name == "lock")
    Lock(p);
  else if (name == "star")
    StarPicture(p);
  else if (name == "circle")
    p.Fill([](Vec2 q) { return Circle(q, Vec2(0.5f), 0.46f); }, Paint(Vec4(1.f)));
  else if (name == "ring")
    p.Fill([](Vec2 q) { return std::abs(Circle(q, Vec2(0.5f), 0.4f)) - 0.05f; }, Paint(Vec4(1.f)));
  else if (name == "arrow")
    Arrow(p);
  else if (name == "check")
    Check(p);
  else if (name == "ticket")
    TicketPicture(p);
  else if (name == "close")
    Close(p);
  else if (name == "coin_stack")
    CoinStack(p);
  else if (name == "buff")
    Buff(p);
  else if (name == "glow")
    Glow(p);
  else if (name == "buff_shield")
    BuffShield(p);
  else if (name == "gift")
    Gift(p);
  else if (name == "rebirth")
    Rebirth(p);
  else if (name == "gear")
    Gear(p);
  else if (name == "infinity")
    Infinity(p);
  else if (name == "clock")
    Clock(p);
  else if (name == "pattern:diamonds")
    Diamonds(p);
  else
    return false;
  return true;
}

Vec4 UnknownPictureTint(std::string_view name) {
  // The same name gets the same tint throughout a run. The standard does not fix the values of
  // std::hash, so another standard library may give other tints.
  uint32_t h = uint32_t(std::hash<std::string_view>{}(name));
  return Vec4(art::Hsv(art::Unit(art::Hash(h)), 0.35f, 0.8f), 1.f);
}

std::string_view SpriteTagPicture(int index, std::span<const std::string> sheet) {
  // A sheet, when there is one, replaces the built-in numbering completely: an index outside it
  // gives an empty name and does not fall back to the icons. The view returned points into the
  // sheet's string and must not outlive it.
  if (!sheet.empty()) {
    bool listed = index >= 0 && size_t(index) < sheet.size();
    return listed ? std::string_view(sheet[size_t(index)]) : std::string_view();
  }
  switch (index) {
    case 0:
      return "icon:gold";
    case 1:
      return "icon:dia";
    case 2:
      return "icon:ruby";
    default:
      return "";
  }
}

PictureAtlas::PictureAtlas() : bitmap_(kSize, kSize) {
  entries_.reserve(512);
  // In this file a cell is noted as dirty once, when it is filled, so room for every cell is
  // enough.
  dirty_.reserve(kCellsPerRow * kCellsPerRow);
}

// Works out the texture window of a cell as left, top, right, bottom in fractions of the atlas,
// with a white tint that leaves the colours alone. Cells count row by row: kCellsPerRow + 1 is the
// second cell of the second row.
PictureAtlas::Entry PictureAtlas::CellEntry(int cell) const {
  float s = float(kCell) / float(kSize);
  float u = float(cell % kCellsPerRow) * s, v = float(cell / kCellsPerRow) * s;
  return {Vec4(u, v, u + s, v + s), Vec4(1.f)};
}

// Fills `out` with the picture and returns true, or returns false and leaves `out` as it was. A
// cached picture must be at least one cell in size, because Paint copies kCell rows of kCell
// pixels from it.
bool PictureAtlas::PaintKnown(std::string_view name, Bitmap& out) {
  // The cache is optional; without one the lookup counts as a miss and the picture is painted.
  if (const Bitmap* cached = cache_ ? cache_->Picture(name) : nullptr) {
    out = *cached;
    return true;
  }
  Painter painter(kCell);
  if (!PaintPicture(name, painter)) return false;
  out = Bitmap(kCell, kCell);
  painter.Write(out, 0, 0);
  // Only painted pictures reach the cache. A name that cannot be drawn returned above, so no
  // placeholder is ever stored under it.
  if (cache_) cache_->PutPicture(name, out);
  return true;
}

// Claims cells in order and never gives one back. Call it through Get, which remembers the entry;
// a second call for the same known name would use up another cell.
PictureAtlas::Entry PictureAtlas::Paint(std::string_view name) {
  const int capacity = kCellsPerRow * kCellsPerRow;
  Bitmap picture;
  // The last cell is held back for the placeholder. With four cells, three pictures may fill 0 to
  // 2 and the square still finds cell 3. The room is tested first, so nothing is painted once the
  // atlas is full.
  bool known = next_cell_ < capacity - 1 && PaintKnown(name, picture);
  if (!known) {
    // Painted on first need and shared from then on, so any number of unknown names costs a single
    // cell.
    if (unknown_cell_ < 0) {
      Painter square(kCell);
      // White, so that the entry's tint gives the final colour. The leading :: is needed because
      // inside this class Paint means the method, not the struct.
      square.Fill([](Vec2 q) { return Box(q, Vec2(0.5f), Vec2(0.42f), 0.12f); },
                  ::Paint(Vec4(1.f)));
      unknown_cell_ = next_cell_++;
      square.Write(bitmap_, (unknown_cell_ % kCellsPerRow) * kCell,
                   (unknown_cell_ / kCellsPerRow) * kCell);
      dirty_.push_back(unknown_cell_);
    }
    Entry e = CellEntry(unknown_cell_);
    // Set on this copy of the entry only, so names sharing the square still differ in colour.
    e.tint = UnknownPictureTint(name);
    return e;
  }
  int cell = next_cell_++;
  int x0 = (cell % kCellsPerRow) * kCell, y0 = (cell / kCellsPerRow) * kCell;
  // Row by row, because a row of the atlas is wider than a row of the picture. Four bytes per
  // pixel, RGBA.
  for (int y = 0; y < kCell; y++)
    std::memcpy(bitmap_.Pixel(x0, y0 + y), picture.Pixel(0, y), kCell * 4);
  // Noted after the pixels are in place, as the record of which part of the bitmap has changed.
  dirty_.push_back(cell);
  return CellEntry(cell);
}

// The way in for callers: paints a name on its first request and answers later ones from the
// stored entry.
const PictureAtlas::Entry& PictureAtlas::Get(std::string_view name) {
  auto it = entries_.find(name);
  if (it != entries_.end()) return it->second;
  // Placeholder entries are stored as well, so a name that once got the square keeps it and is not
  // tried again on each request.
  return entries_.emplace(std::string(name), Paint(name)).first->second;
}
