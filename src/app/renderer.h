// The OpenGL ES 3.0 backend: uploads what a FrameBuilder holds and draws it. World batches are
// instanced (one call per mesh kind and texture), the effects are one call, the interface one.
// Nothing here goes beyond ES 3.0, so a WebGL 2 build can use the same code.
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

  void DrawWorld(FrameBuilder& frame, const TextureRegistry& textures);
  void DrawBatches(FrameBuilder& frame, const TextureRegistry& textures, bool transparent);
  void DrawFx(const WorldBatcher& world);
  void DrawUi(FrameBuilder& frame);
  void UploadAtlases(FrameBuilder& frame);
  GLuint WorldTexture(TextureId id, const TextureRegistry& textures, FrameBuilder& frame);
  void EnsureQuadIndices(size_t quads);

  Program world_, fx_, ui_;
  std::array<MeshBuffers, kMeshKinds> meshes_{};
  GLuint instance_buffer_ = 0;
  size_t instance_capacity_ = 0;
  GLuint fx_vao_ = 0, fx_buffer_ = 0, ui_vao_ = 0, ui_buffer_ = 0, quad_indices_ = 0;
  size_t quad_index_capacity_ = 0;
  GLuint glyph_texture_ = 0, picture_texture_ = 0, white_texture_ = 0;
  std::vector<GLuint> world_textures_;  // by TextureId; 0 = not made yet
  GLuint resolve_fbo_ = 0, resolve_color_ = 0;
  int resolve_w_ = 0, resolve_h_ = 0;
  int draw_calls_ = 0;
};
