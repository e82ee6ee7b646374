// The simple meshes renderers name, generated in code. Unit sized and centred on the origin
// like the engine's primitives: cube 1 x 1 x 1, sphere of diameter 1, cylinder and capsule of
// diameter 1 (height 2 for the capsule), quad 1 x 1 facing up, cone of diameter 1 and height 1.
// Every cube face maps the whole texture window, so a block shows its atlas column on all sides.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render.h"

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // v = 0 at the top of the texture
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  // Triangles (a, b, c) with cross(b - a, c - a) pointing out of the mesh.
  std::vector<uint16_t> indices;
};

MeshData BuildMesh(Mesh kind);
inline constexpr int kMeshKinds = int(Mesh::Cone) + 1;
