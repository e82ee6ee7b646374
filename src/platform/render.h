// What the client draws of the world, as data: mesh renderers, the camera, the light, particle
// bursts, floating texts, aim lines, sight cones and beams. The core only fills these in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"

enum class Mesh : uint8_t { Cube, Sphere, Cylinder, Capsule, Quad, Cone };

// Textures the client generates, by id; 0 is none.
using TextureId = uint16_t;
inline constexpr TextureId kNoTexture = 0;

class MeshRenderer : public Component {
 public:
  Mesh mesh = Mesh::Cube;
  Color color{1.f};
  Color emission{0.f};
  TextureId texture = kNoTexture;
  Vec4 baseMapST{1.f, 1.f, 0.f, 0.f};  // tiling (xy) and offset (zw) of the texture
  bool unlit = false;
};

class Camera : public Component {
 public:
  float fieldOfView = 50.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 200.f;
  Color background{0.1f, 0.1f, 0.12f, 1.f};
  float fogStart = 20.f;
  float fogEnd = 35.f;
};

class DirectionalLight : public Component {
 public:
  Vec3 direction{-0.4f, -1.f, -0.3f};
  Color color{1.f, 0.97f, 0.9f, 1.f};
  float ambient = 0.45f;
};

// A short burst of particles that starts each time its object becomes active; the client
// simulates it from the start time and the seed.
class ParticleBurst : public Component {
 public:
  int count = 12;
  float lifetime = 0.5f;
  float speed = 2.f;
  float size = 0.15f;
  float gravity = 4.f;
  Color color{1.f};
  Color colorEnd{1.f, 1.f, 1.f, 0.f};

  double startTime() const { return start_time_; }
  uint32_t seed() const { return seed_; }
  void OnEnable();

 private:
  double start_time_ = 0.0;
  uint32_t seed_ = 0;
};

// A line from the object's origin to `endPoint`, both in the object's local space.
class AimLine : public Component {
 public:
  Vec3 endPoint{1.f, 0.f, 0.f};
  float width = 0.06f;
  Color color{1.f, 0.95f, 0.6f, 0.8f};
};

// A flat fan on the ground in front of the object: `angle` degrees wide, `distance` long.
class SightCone : public Component {
 public:
  float angle = 10.f;
  float distance = 5.f;
  Color color{1.f, 1.f, 0.6f, 0.18f};
};

// A straight beam of light from `startPoint` to `endPoint` (world space, `distance` apart), with
// its particles: dots in the object's local space. Its parameters are what a beam shader reads;
// the particles live in fixed storage so that redrawing the beam every frame never allocates.
class Beam : public Component {
 public:
  static constexpr int kMaxParticles = 64;
  struct Particle {
    Vec3 position{0.f};  // local
    Vec3 size{0.f};
    Color color{1.f};
  };

  Vec3 startPoint{0.f};
  Vec3 endPoint{0.f};
  float distance = 0.f;
  float width = 0.08f;
  Color color{1.f};

  // Keeps the first kMaxParticles of `from`.
  void SetParticles(const Particle* from, int count);
  int particleCount() const { return particle_count_; }
  const std::array<Particle, kMaxParticles>& particles() const { return particles_; }

 private:
  std::array<Particle, kMaxParticles> particles_{};
  int particle_count_ = 0;
};

// Floating numbers: each rises and fades over its lifetime. A fixed ring of entries, of which
// the scene uses `capacity()`; texts are stored inline so emitting never allocates. A number
// emitted within `takeover` world units of one still showing takes its place, so that hits on
// neighbouring targets never stack into a wall of numbers.
class FloatingText : public Component {
 public:
  static constexpr int kCapacity = 160;  // the most a system can hold
  static constexpr int kMaxChars = 31;
  struct Entry {
    std::array<char, kMaxChars + 1> text{};
    Vec3 position{0.f};
    Color color{1.f};
    float size = 1.f;
    float age = 0.f;
    uint32_t serial = 0;  // counts emissions: tells a reused entry from the number it held before
    bool live = false;
  };

  float lifetime = 0.9f;
  float riseSpeed = 1.6f;
  float defaultSize = 1.f;
  float takeover = 0.f;  // 0: every number shows until its time is up or the ring wraps

  // The numbers on screen at once, 1 to kCapacity; set while the scene is built.
  void SetCapacity(int n);
  int capacity() const { return capacity_; }
  void Emit(std::string_view text, Vec3 position, Color color);
  void Emit(std::string_view text, Vec3 position, Color color, float start_size);
  void Update();
  const std::array<Entry, kCapacity>& entries() const { return entries_; }
  int liveCount() const;
  // Numbers emitted since the start, whether they still show or not.
  uint32_t emitted() const { return emitted_; }
  // Text of the most recently emitted entry (for tests and the console).
  std::string_view lastText() const;

 private:
  std::array<Entry, kCapacity> entries_{};
  int capacity_ = kCapacity;
  int next_ = 0;
  int last_ = -1;
  uint32_t emitted_ = 0;
};

// Animator parameters (bools and triggers) that the client's character animation reads.
class Animator : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, bool>> bools_;
};

// Interns texture and picture names so that renderers carry small ids.
class TextureRegistry {
 public:
  TextureId Id(std::string_view name);  // registers on first use
  std::string_view Name(TextureId id) const;
  int size() const { return static_cast<int>(names_.size()); }

 private:
  std::vector<std::string> names_{""};
};
