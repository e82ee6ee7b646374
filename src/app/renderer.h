// The OpenGL ES 3.0 backend: uploads what a FrameBuilder holds and draws it. World batches are
// instanced (one call per mesh kind and texture), the effects are one call, the interface one.
// Nothing here goes beyond ES 3.0, so a WebGL 2 build can use the same code.
//
// The world can be drawn multisampled and at a fraction of the window's size into a target of
// its own, then resolved and stretched onto the window; the interface is drawn over it at the
// window's own size, sharp at any scale, its edges smoothed by its shader rather than by
// samples. At one sample and full scale the world goes straight to the window.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

#include "app/draw/frame.h"
#include "app/draw/meshes.h"

class Renderer {
 public:
  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool Init(std::string& error);
  // Samples per pixel (clamped to what the context offers) and the share of the window's size
  // the world is drawn at, from the next Draw on.
  void SetWorldQuality(int msaa, float scale);
  void Draw(FrameBuilder& frame, const TextureRegistry& textures, int width, int height);
  int drawCalls() const { return draw_calls_; }
  // The GL_RENDERER string ("llvmpipe (LLVM 15.0.6, 256 bits)" under Mesa's software renderer).
  static const char* Name();
  // The finished frame as RGBA rows, top row first.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

 private:
  struct MeshBuffers {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
  };
  struct Program {
    GLuint id = 0;
    GLint Uniform(const char* name) const { return glGetUniformLocation(id, name); }
  };

  // A framebuffer with a colour renderbuffer (and a depth one), `samples` per pixel.
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = -1;
  };
  static void Ensure(Target& t, int w, int h, int samples, bool depth);
  static void Release(Target& t);
  // Where the world is drawn this frame: 0 for the window, or one of the targets, sized.
  GLuint WorldTarget(int width, int height, int& w, int& h);
  void PresentWorld(int width, int height);
  // Marks where the interface's opaque panels will cover what lies under them, so that those
  // pixels fail the depth test before they are shaded: for the world, nearer than anything in
  // it; for the interface (with `quads`, its quad count), at each panel's place in the stream.
  void DrawOccluders(const std::vector<UiBatcher::Occluder>& occluders, int quads = 0);
  void DrawWorld(FrameBuilder& frame, const TextureRegistry& textures);
  void DrawBatches(FrameBuilder& frame, const TextureRegistry& textures, bool transparent);
  void DrawFx(const WorldBatcher& world);
  void DrawUi(FrameBuilder& frame);
  void UploadAtlases(FrameBuilder& frame);
  GLuint WorldTexture(TextureId id, const TextureRegistry& textures, FrameBuilder& frame);
  void EnsureQuadIndices(size_t quads);

  Program world_, fx_, ui_, occluder_;
  std::array<MeshBuffers, kMeshKinds> meshes_{};
  GLuint instance_buffer_ = 0;
  size_t instance_capacity_ = 0;
  GLuint fx_vao_ = 0, fx_buffer_ = 0, ui_vao_ = 0, ui_buffer_ = 0, quad_indices_ = 0;
  GLuint occluder_vao_ = 0, occluder_buffer_ = 0;
  std::vector<Vec3> occluder_corners_;
  size_t quad_index_capacity_ = 0;
  GLuint glyph_texture_ = 0, picture_texture_ = 0, white_texture_ = 0;
  std::vector<GLuint> world_textures_;  // by TextureId; 0 = not made yet
  int msaa_ = 0, max_samples_ = 0;
  float scale_ = 1.f;
  Target world_target_, resolve_target_;
  int draw_calls_ = 0;
};
