/*
 * Builds vertex and index lists for the unit shapes. BuildMesh picks a builder: flat faces come
 * from Quad, round ones from Revolve, which sweeps a profile around the y axis, and Cap closes the
 * open ends. Quad and Cap append to a mesh and take its current vertex count as their index base,
 * so Cap can follow Revolve. Indices are 16 bit, so one mesh must stay within 65536 vertices.
 */
#include "app/draw/meshes.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

void Quad(MeshData& m, Vec3 origin, Vec3 right, Vec3 up, Vec3 normal) {
  // Corners from the lower left; the faces below pick right and up so that right x up points
  // into the mesh, so the triangles are (0, 2, 1) and (0, 3, 2) for an outward winding.
  auto base = uint16_t(m.vertices.size());
  m.vertices.push_back({origin, normal, Vec2(0.f, 1.f)});
  m.vertices.push_back({origin + right, normal, Vec2(1.f, 1.f)});
  m.vertices.push_back({origin + right + up, normal, Vec2(1.f, 0.f)});
  m.vertices.push_back({origin + up, normal, Vec2(0.f, 0.f)});
  for (uint16_t i : {0, 2, 1, 0, 3, 2}) m.indices.push_back(uint16_t(base + i));
}

MeshData Cube() {
  MeshData m;
  const float h = 0.5f;
  Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  Quad(m, Vec3(-h, -h, -h), x, y, -z);  // front (toward -z)
  Quad(m, Vec3(h, -h, h), -x, y, z);    // back
  Quad(m, Vec3(h, -h, -h), z, y, x);    // right
  Quad(m, Vec3(-h, -h, h), -z, y, -x);  // left
  Quad(m, Vec3(-h, h, -h), x, z, y);    // top
  Quad(m, Vec3(-h, -h, h), x, -z, -y);  // bottom
  return m;
}

// A surface of revolution about y through (radius, height) profile points; `slices` around.
MeshData Revolve(const std::vector<Vec2>& profile, int slices) {
  // The profile needs at least two points, listed from the bottom up; this order makes both the
  // normals and the winding point outward.
  MeshData m;
  for (size_t i = 0; i < profile.size(); i++) {
    // Profile normal from the neighbouring points (outward in the xz plane).
    Vec2 prev = profile[i == 0 ? 0 : i - 1], next = profile[i + 1 < profile.size() ? i + 1 : i];
    // The tiny upward offset keeps the vector from being zero when the two neighbours coincide,
    // which normalize cannot handle.
    Vec2 tangent = glm::normalize(next - prev + Vec2(0.f, 1e-6f));
    Vec2 n(tangent.y, -tangent.x);
    // Runs to s == slices inclusive: the seam is stored twice, with u = 0 and u = 1, so the
    // texture does not run backwards across the last slice.
    for (int s = 0; s <= slices; s++) {
      float a = 2.f * kPi * float(s) / float(slices);
      Vec3 dir(std::cos(a), 0.f, std::sin(a));
      Vec3 pos = dir * profile[i].x + Vec3(0.f, profile[i].y, 0.f);
      Vec3 normal = glm::normalize(dir * n.x + Vec3(0.f, n.y, 0.f));
      m.vertices.push_back(
          {pos, normal,
           Vec2(float(s) / float(slices), 1.f - float(i) / float(profile.size() - 1))});
    }
  }
  auto ring = uint16_t(slices + 1);
  for (size_t i = 0; i + 1 < profile.size(); i++) {
    for (int s = 0; s < slices; s++) {
      auto a = uint16_t(i * ring + size_t(s)), b = uint16_t(a + 1), c = uint16_t(a + ring),
           d = uint16_t(c + 1);
      for (uint16_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
    }
  }
  return m;
}

// Adds its own rim vertices because the side's normals point sideways there; `up` also flips the
// winding so that either disc faces outward.
void Cap(MeshData& m, float y, float radius, int slices, bool up) {
  auto centre = uint16_t(m.vertices.size());
  Vec3 n(0.f, up ? 1.f : -1.f, 0.f);
  m.vertices.push_back({Vec3(0.f, y, 0.f), n, Vec2(0.5f)});
  for (int s = 0; s <= slices; s++) {
    float a = 2.f * kPi * float(s) / float(slices);
    m.vertices.push_back({Vec3(std::cos(a) * radius, y, std::sin(a) * radius), n,
                          Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a))});
  }
  for (int s = 0; s < slices; s++) {
    auto a = uint16_t(centre + 1 + s), b = uint16_t(a + 1);
    if (up) {
      for (uint16_t k : {centre, b, a}) m.indices.push_back(k);
    } else {
      for (uint16_t k : {centre, a, b}) m.indices.push_back(k);
    }
  }
}

std::vector<Vec2> Arc(Vec2 centre, float radius, float from, float to, int steps) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= steps; i++) {
    float a = from + (to - from) * float(i) / float(steps);
    pts.push_back(centre + Vec2(std::cos(a), std::sin(a)) * radius);
  }
  return pts;
}

MeshData Sphere() {
  std::vector<Vec2> profile = Arc(Vec2(0.f), 0.5f, -kPi / 2.f, kPi / 2.f, 12);
  // The cosine at +-pi/2 is not exactly 0 in float; setting it puts both poles on the axis and
  // closes the surface.
  profile.front().x = profile.back().x = 0.f;
  return Revolve(profile, 20);
}

MeshData Capsule() {
  std::vector<Vec2> profile = Arc(Vec2(0.f, -0.5f), 0.5f, -kPi / 2.f, 0.f, 6);
  for (Vec2 p : Arc(Vec2(0.f, 0.5f), 0.5f, 0.f, kPi / 2.f, 6)) profile.push_back(p);
  profile.front().x = profile.back().x = 0.f;
  return Revolve(profile, 20);
}

MeshData Cylinder() {
  MeshData m = Revolve({Vec2(0.5f, -1.f), Vec2(0.5f, 1.f)}, 20);
  Cap(m, 1.f, 0.5f, 20, true);
  Cap(m, -1.f, 0.5f, 20, false);
  return m;
}

MeshData Cone() {
  // The single slope gives both rings the same tilt: the profile step (-0.5, 1) becomes the normal
  // (0.89, 0.45).
  MeshData m = Revolve({Vec2(0.5f, -0.5f), Vec2(0.f, 0.5f)}, 20);
  Cap(m, -0.5f, 0.5f, 20, false);
  return m;
}

MeshData FlatQuad() {
  MeshData m;
  Quad(m, Vec3(-0.5f, 0.f, -0.5f), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  return m;
}

}  // namespace

MeshData BuildMesh(Mesh kind) {
  switch (kind) {
    case Mesh::Cube:
      return Cube();
    case Mesh::Sphere:
      return Sphere();
    case Mesh::Cylinder:
      return Cylinder();
    case Mesh::Capsule:
      return Capsule();
    case Mesh::Quad:
      return FlatQuad();
    case Mesh::Cone:
      return Cone();
  }
  // A value outside the listed kinds still yields a drawable mesh.
  return Cube();
}
