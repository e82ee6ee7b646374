/*
 * Draws one built frame with OpenGL ES 3, the 3D world first and the interface over it. Init links
 * the shader programs and makes the buffers and fixed textures, so it has to succeed before Draw
 * is called, with the GL context current for both. Draw clears the target, marks the opaque
 * interface panels in depth, draws opaque then translucent world batches and effects, copies an
 * offscreen world to the screen, and finishes with the interface. Quads share one index buffer
 * that grows on demand. The shaders that write colour premultiply it by alpha, so one blend
 * function serves the passes.
 */
#include "app/renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

// Mip levels beyond 16 pixels per picture cell would mix neighbouring pictures.
constexpr int kPictureMipLevels = 3;

// The raw string opens directly with #version because GLSL ES accepts nothing before it. Locations
// 3 to 6 are the columns of the instance's matrix and have to match the pointers set in
// DrawBatches. For the normals, a scale of 2 along x gives a squared length of 4, so the component
// becomes 2 * n.x / 4, half its size, as an inverse transpose would make it.
const char* kWorldVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
layout(location = 9) in vec4 i_st;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_emission;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 world = m * vec4(a_position, 1.0);
  mat3 r = mat3(m);
  // Rotation times scale: dividing by the squared axis lengths gives the inverse transpose.
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  v_normal = r * (a_normal / max(s2, vec3(1e-8)));
  v_world = world.xyz;
  v_uv = a_uv * i_st.xy + i_st.zw;
  v_color = i_color;
  v_emission = i_emission;
  gl_Position = u_view_projection * world;
}
)";

// The ambient factor runs from 0.8 for a face looking down, through 0.95 for a wall, to 1.1 for a
// face looking up. An emission w of 1 bypasses the lighting, but the fog still applies. With fog
// from 20 to 35, a point 27.5 away is half fog colour. The 1e-3 floor keeps an empty fog range
// from dividing by zero.
const char* kWorldFs = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_emission;
uniform sampler2D u_texture;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform float u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
  vec4 albedo = v_color * texture(u_texture, v_uv);
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, -u_light_dir), 0.0);
  // Faces turned to the sky get a little more of the ambient than the sides.
  float sky = mix(0.8, 1.1, 0.5 + 0.5 * n.y);
  vec3 lit = albedo.rgb * (u_ambient * sky + (1.0 - u_ambient) * diffuse * u_light_color);
  // Contact shade: walls darken toward the ground they stand on; the ground itself does not.
  lit *= mix(mix(0.55, 1.0, smoothstep(0.0, 0.35, v_world.y)), 1.0, smoothstep(0.5, 0.9, n.y));
  lit = mix(lit, albedo.rgb, v_emission.w) + v_emission.rgb;
  float fog = clamp((distance(v_world, u_camera) - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0);
  o_color = vec4(mix(lit, u_fog_color, fog) * albedo.a, albedo.a);
}
)";

// The shape travels as a float attribute, so adding 0.5 before truncation guards against a value
// slightly under the whole number. It is flat because a shape number must not be interpolated
// across the quad.
const char* kFxVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_shape;
uniform mat4 u_view_projection;
out vec2 v_uv;
out vec4 v_color;
flat out int v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = int(a_shape + 0.5);
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* kFxFs = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
flat in int v_shape;
out vec4 o_color;
void main() {
  float a;
  if (v_shape == 0) {         // particle: a soft disc
    a = 1.0 - smoothstep(0.45, 1.0, length(v_uv * 2.0 - 1.0));
  } else if (v_shape == 1) {  // aim line: soft edges, fading toward its end
    a = (1.0 - smoothstep(0.4, 1.0, abs(v_uv.y * 2.0 - 1.0))) * (1.0 - 0.65 * v_uv.x);
  } else if (v_shape == 2) {  // sight cone: fades outward, with a bright rim at its reach
    a = mix(1.0, 0.45, v_uv.y) + 1.6 * smoothstep(0.94, 1.0, v_uv.y);
  } else {                    // halo: light added with a soft falloff, covering nothing
    float r = 1.0 - clamp(length(v_uv * 2.0 - 1.0), 0.0, 1.0);
    o_color = vec4(v_color.rgb * v_color.a * r * r, 0.0);
    return;
  }
  float alpha = clamp(v_color.a * a, 0.0, 1.0);
  o_color = vec4(v_color.rgb * alpha, alpha);
}
)";

// The interface shader's repeated pictures know the atlas's cell size, its glyphs the texel.
static_assert(PictureAtlas::kCell == 128 && PictureAtlas::kSize == 2048);
// The fragment shader turns the second channel into pixels with 255 / 8, and Init and
// UploadAtlases pass the texels as two-byte GL_RG. A change to either constant means changing
// those places too.
static_assert(GlyphCache::kTexelBytes == 2 && GlyphCache::kDistanceUnit == 8.f);

// Dividing the vertex number by 4 gives the quad's index, which holds only while the stream has
// four vertices per quad and is drawn from its start. With three quads the depths are 0.5, 0 and
// -0.5. The + 1 in the divisor keeps the last quad off the near plane. DrawOccluders computes its
// depths on the same scale, so the two formulas must change together.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outline;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec4 a_shape;
layout(location = 6) in vec2 a_params;
// Each quad at its own depth, later ones nearer, so that an opaque panel's occluder turns away
// the pixels of the quads before it.
uniform float u_quads;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_outline;
out vec2 v_local;
flat out vec4 v_shape;
flat out vec2 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_outline = a_outline;
  v_local = a_local;
  v_shape = a_shape;
  v_params = a_params;
  float quad = float(gl_VertexID / 4);
  gl_Position = vec4(a_position, 1.0 - 2.0 * (quad + 1.0) / (u_quads + 1.0), 1.0);
}
)";

// v_shape carries the half size, the corner radius and the mode. RoundedBox is a signed distance,
// negative inside, and the mask turns it into an edge one pixel wide. In mode 0 a positive
// v_params.x leaves only a border: at width 4, distances from -4 to 0 stay covered and the middle
// drops out. For glyphs, a stored distance of 16 means 2 pixels outside, where an outline 2 wide
// has coverage 0.5.
const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outline;
in vec2 v_local;
flat in vec4 v_shape;
flat in vec2 v_params;
uniform sampler2D u_pictures;
uniform sampler2D u_glyphs;
out vec4 o_color;
float RoundedBox(vec2 p, vec2 half_size, float r) {
  vec2 q = abs(p) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  int mode = int(v_shape.w + 0.5);
  vec4 color = vec4(v_color.rgb * v_color.a, v_color.a);
  if (mode == 2) {
    // Coverage as the font rasteriser made it at this size; the outline from the distance
    // outside the glyph (kDistanceUnit texel values a pixel), both in raster pixels.
    vec2 texel = texture(u_glyphs, v_uv).rg;
    float fill = texel.r;
    float outside = texel.g * (255.0 / 8.0);
    vec4 line = vec4(v_outline.rgb * v_outline.a, v_outline.a);
    float outer = v_params.x > 0.0 ? clamp(v_params.x + 0.5 - outside, 0.0, 1.0) : 0.0;
    o_color = mix(line * outer, color, fill);
    return;
  }
  float d = RoundedBox(v_local, v_shape.xy, v_shape.z);
  if (mode == 0 && v_params.x > 0.0) d = abs(d + v_params.x * 0.5) - v_params.x * 0.5;
  float mask = clamp(0.5 - d, 0.0, 1.0);
  if (mode == 3) {
    // A repeated picture: the position within one repeat, kept half a texel inside the cell
    // (128 of the atlas's 2048 texels), sampled with the unbroken gradient so no seam shows.
    const float kCell = 128.0 / 2048.0;
    vec2 inner = (0.5 + fract(v_uv) * 127.0) / 2048.0;
    vec4 texel = textureGrad(u_pictures, v_params + inner, dFdx(v_uv) * kCell, dFdy(v_uv) * kCell);
    o_color = texel * color * (v_shape.z > 0.0 ? mask : 1.0);
  } else if (mode == 1) {
    o_color = texture(u_pictures, v_uv) * color * (v_shape.z > 0.0 ? mask : 1.0);
  } else {
    o_color = color * mask;
  }
}
)";

// Depth only: the interface's opaque panels, at the depth of their place in the interface's
// stream (or the near plane, for the world).
const char* kOccluderVs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
)";

// GLSL ES programs need a fragment stage to link. Its output never reaches the target, since
// DrawOccluders masks the colour writes.
const char* kOccluderFs = R"(#version 300 es
precision lowp float;
out vec4 o_color;
void main() { o_color = vec4(0.0); }
)";

// Returns 0 on failure, with the compiler's log in `error`; a log longer than the buffer is cut
// off by GL.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles the fragment shader only if the vertex shader succeeded, so `error` describes the first
// thing that went wrong. Returns 0 on failure, which Init uses to stop its chain.
GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error),
         f = v ? Compile(GL_FRAGMENT_SHADER, fs, error) : 0;
  if (!f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Shaders attached to a program are only marked for deletion here; GL frees them together with
  // the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    error = std::string("program: ") + log;
    return 0;
  }
  return p;
}

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Records the GL_ARRAY_BUFFER bound at the time of the call into the bound vertex array, so both
// have to be bound beforehand.
void Attrib(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
            size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, type, normalized, stride, Offset(offset));
}

// Leaves the new texture bound, which AllocateMips and UploadMips rely on. `pixels` may be null to
// reserve storage only.
GLuint MakeTexture(GLint internal, int w, int h, GLenum format, const void* pixels, GLint wrap) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed; GL's default alignment of 4 would misread rows whose byte length is
  // not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  // GL's default minifying filter expects mip levels, and a texture with only level 0 would count
  // as incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return t;
}

// Sets the bound texture's mip levels 1..max_level under `b`, which lies at (x, y) of level 0.
void UploadMips(const Bitmap& b, int x, int y, int max_level) {
  Bitmap smaller;
  const Bitmap* level = &b;
  for (int l = 1; l <= max_level; l++) {
    // Each level is halved from the one before, not from the original. The right side is evaluated
    // before the assignment, so `level` may already point at `smaller`.
    smaller = HalfSize(*level);
    level = &smaller;
    // Writes into existing storage, so AllocateMips has to run first. A cell at x = 128 lands at
    // 64 on level 1 and at 16 on level 3.
    glTexSubImage2D(GL_TEXTURE_2D, l, x >> l, y >> l, smaller.width, smaller.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, smaller.rgba.data());
  }
}

// Storage for mip levels 1..max_level of the bound w x h texture.
void AllocateMips(int w, int h, int max_level) {
  for (int l = 1; l <= max_level; l++) {
    // The shorter side of an oblong texture reaches 1 before the longer one and has to stay there:
    // at 256 x 64, level 7 is 2 x 1.
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(w >> l, 1), std::max(h >> l, 1), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  // Without this limit GL would expect levels down to 1 x 1 and treat a shorter chain as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max_level);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

// Mip levels down to 1 x 1, or to max_level.
int MipLevels(int w, int h, int max_level) {
  // A 256 x 64 picture gets 8 levels, since 256 >> 8 is 1; with a max_level of 3 it gets 3.
  int levels = 0;
  while (levels < max_level && (w >> levels > 1 || h >> levels > 1)) levels++;
  return levels;
}

// World textures repeat, so that an instance's baseMapST can tile them.
GLuint MakeMipmappedTexture(const Bitmap& b, int max_level) {
  GLuint t = MakeTexture(GL_RGBA8, b.width, b.height, GL_RGBA, b.rgba.data(), GL_REPEAT);
  int levels = MipLevels(b.width, b.height, max_level);
  AllocateMips(b.width, b.height, levels);
  UploadMips(b, 0, 0, levels);
  return t;
}

}  // namespace

// Needs the GL context still current. GL ignores names that are 0, so targets never made and
// texture slots never filled need no check.
Renderer::~Renderer() {
  for (MeshBuffers& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  GLuint buffers[] = {instance_buffer_, fx_buffer_, ui_buffer_, quad_indices_, occluder_buffer_};
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {fx_vao_, ui_vao_, occluder_vao_};
  glDeleteVertexArrays(3, vaos);
  GLuint textures[] = {glyph_texture_, picture_texture_, white_texture_};
  glDeleteTextures(3, textures);
  glDeleteTextures(GLsizei(world_textures_.size()), world_textures_.data());
  Release(world_target_);
  Release(resolve_target_);
  for (Program* p : {&world_, &fx_, &ui_, &occluder_}) glDeleteProgram(p->id);
}

bool Renderer::Init(std::string& error) {
  // Each program is linked only if the one before it succeeded, so testing the last id covers them
  // all and `error` keeps the first failure.
  world_.id = Link(kWorldVs, kWorldFs, error);
  fx_.id = world_.id ? Link(kFxVs, kFxFs, error) : 0;
  ui_.id = fx_.id ? Link(kUiVs, kUiFs, error) : 0;
  occluder_.id = ui_.id ? Link(kOccluderVs, kOccluderFs, error) : 0;
  if (!occluder_.id) return false;

  glGenBuffers(1, &instance_buffer_);
  for (int k = 0; k < kMeshKinds; k++) {
    MeshData data = BuildMesh(Mesh(k));
    MeshBuffers& m = meshes_[size_t(k)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    Attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, position));
    Attrib(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    Attrib(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    glGenBuffers(1, &m.indices);
    // The bound vertex array remembers its index buffer, so drawing a mesh later takes only its
    // vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.count = GLsizei(data.indices.size());
    // The per-instance attributes point into the shared instance buffer, set per batch.
    for (GLuint a = 3; a <= 9; a++) {
      // A divisor of 1 advances these attributes once per instance instead of once per vertex.
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  // Made before the vertex arrays below because each of them records this name. It stays empty
  // until EnsureQuadIndices fills it.
  glGenBuffers(1, &quad_indices_);
  glGenVertexArrays(1, &fx_vao_);
  glBindVertexArray(fx_vao_);
  glGenBuffers(1, &fx_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, fx_buffer_);
  Attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), offsetof(FxVertex, position));
  Attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), offsetof(FxVertex, uv));
  // Normalised bytes: 0 to 255 arrive in the shader as 0 to 1, in the r, g, b, a memory order of
  // PackColor.
  Attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FxVertex), offsetof(FxVertex, color));
  Attrib(3, 1, GL_FLOAT, GL_FALSE, sizeof(FxVertex), offsetof(FxVertex, shape));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_indices_);

  glGenVertexArrays(1, &occluder_vao_);
  glBindVertexArray(occluder_vao_);
  glGenBuffers(1, &occluder_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, occluder_buffer_);
  Attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_indices_);

  glGenVertexArrays(1, &ui_vao_);
  glBindVertexArray(ui_vao_);
  glGenBuffers(1, &ui_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_buffer_);
  Attrib(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, position));
  Attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, uv));
  Attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetof(UiVertex, color));
  Attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetof(UiVertex, outline));
  Attrib(4, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, local));
  Attrib(5, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, shape));
  Attrib(6, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, params));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_indices_);
  glBindVertexArray(0);

  // Stands in for kNoTexture: multiplying by white leaves the instance's colour unchanged, so the
  // world shader needs no untextured variant.
  const uint8_t white[4] = {255, 255, 255, 255};
  white_texture_ = MakeTexture(GL_RGBA8, 1, 1, GL_RGBA, white, GL_REPEAT);
  glyph_texture_ = MakeTexture(GL_RG8, GlyphCache::kAtlasSize, GlyphCache::kAtlasSize, GL_RG,
                               nullptr, GL_CLAMP_TO_EDGE);
  picture_texture_ = MakeTexture(GL_RGBA8, PictureAtlas::kSize, PictureAtlas::kSize, GL_RGBA,
                                 nullptr, GL_CLAMP_TO_EDGE);
  // Acts on the bound texture, so it has to follow directly after the picture texture is made. The
  // contents of the levels arrive with the cells in UploadAtlases.
  AllocateMips(PictureAtlas::kSize, PictureAtlas::kSize, kPictureMipLevels);
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);
  return true;
}

// The sample count is limited by what Init read from the driver, so Init comes first. The scale
// only ever shrinks the world; the interface is drawn at full size regardless. A change takes
// effect at the next Draw through WorldTarget and Ensure.
void Renderer::SetWorldQuality(int msaa, float scale) {
  msaa_ = std::clamp(msaa, 0, max_samples_);
  scale_ = std::clamp(scale, 0.1f, 1.f);
}

// Makes or resizes a target's storage, keeping its GL names. The early return does not bind the
// framebuffer, so callers bind it themselves. `depth` is not part of the comparison: a given
// target must be asked for with the same value each time.
void Renderer::Ensure(Target& t, int w, int h, int samples, bool depth) {
  if (t.fbo && t.w == w && t.h == h && t.samples == samples) return;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    if (depth) glGenRenderbuffers(1, &t.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  // A sample count of 0 gives ordinary single-sampled storage, so one call serves both kinds.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  if (depth) {
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  t.w = w;
  t.h = h;
  t.samples = samples;
}

// Resetting the struct clears the names, so a later Ensure would generate new ones rather than use
// deleted ones.
void Renderer::Release(Target& t) {
  glDeleteFramebuffers(1, &t.fbo);
  GLuint buffers[] = {t.color, t.depth};
  glDeleteRenderbuffers(2, buffers);
  t = Target();
}

// Returns 0, the screen's own framebuffer, when neither multisampling nor scaling is wanted, which
// spares the copy in PresentWorld. Otherwise w and h are the rounded scaled size, at least 1: a
// width of 1001 at scale 0.75 gives 751.
GLuint Renderer::WorldTarget(int width, int height, int& w, int& h) {
  w = std::max(1, int(float(width) * scale_ + 0.5f));
  h = std::max(1, int(float(height) * scale_ + 0.5f));
  if (msaa_ == 0 && w == width && h == height) {
    w = width;
    h = height;
    return 0;
  }
  Ensure(world_target_, w, h, msaa_, true);
  return world_target_.fbo;
}

// Copies the offscreen world to the screen and leaves framebuffer 0 bound for DrawUi. Without
// multisampling, or at equal size, a single blit is enough.
void Renderer::PresentWorld(int width, int height) {
  const Target& world = world_target_;
  GLuint from = world.fbo;
  if (world.samples > 0 && (world.w != width || world.h != height)) {
    // A multisampled image resolves only at its own size: first into a plain one.
    Ensure(resolve_target_, world.w, world.h, 0, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, world.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_target_.fbo);
    glBlitFramebuffer(0, 0, world.w, world.h, 0, 0, world.w, world.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    from = resolve_target_.fbo;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  bool same = world.w == width && world.h == height;
  // Linear filtering smooths an enlarged world; at equal size nearest copies the pixels exactly.
  glBlitFramebuffer(0, 0, world.w, world.h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// glGetString gives null when it fails, for instance without a current context.
const char* Renderer::Name() {
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "unknown";
}

// Makes the shared index buffer cover at least `quads` quads. The pattern does not depend on the
// vertices, so it is rebuilt only to grow. Growing leaves vertex array 0 bound, so callers do this
// before binding their own.
void Renderer::EnsureQuadIndices(size_t quads) {
  if (quads <= quad_index_capacity_) return;
  // Grows by more than double to keep rebuilds rare: the first call for 10 quads makes 1024, and a
  // later one for 1025 makes 3072.
  size_t capacity = std::max<size_t>(quads, quad_index_capacity_ * 2 + 1024);
  std::vector<uint32_t> idx(capacity * 6);
  for (size_t q = 0; q < capacity; q++) {
    // Quad 2 starts at vertex 8 and becomes the triangles 8, 9, 10 and 8, 10, 11. The indices are
    // 32 bits wide because 16 would run out after 16384 quads.
    uint32_t b = uint32_t(q * 4);
    uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    std::copy(tri, tri + 6, idx.begin() + ptrdiff_t(q * 6));
  }
  // The index buffer binding belongs to the bound vertex array. Without this, the next line would
  // replace the index buffer of whichever mesh was drawn last.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  quad_index_capacity_ = capacity;
}

// Creates a texture the first time a batch uses it and keeps it by id; 0 marks a slot not yet
// filled. Creation changes the texture binding, so the caller binds the result afterwards.
GLuint Renderer::WorldTexture(TextureId id, const TextureRegistry& textures, FrameBuilder& frame) {
  if (id == kNoTexture) return white_texture_;
  if (id >= world_textures_.size()) world_textures_.resize(size_t(id) + 1, 0);
  GLuint& t = world_textures_[id];
  if (!t) {
    // The ore atlas's columns are 40 pixels: deeper levels would blend neighbouring kinds.
    int max_level = textures.Name(id) == "ore_atlas" ? 3 : 16;
    // At level 3 an ore column is still a whole 5 pixels, while level 4 would make it 2.5. The
    // limit of 16 for other textures is cut down by MipLevels to what their size allows.
    t = MakeMipmappedTexture(frame.WorldBitmap(textures.Name(id)), max_level);
  }
  return t;
}

// Sends only what changed since the last upload, then clears the marks so that the next frame does
// not send it again.
void Renderer::UploadAtlases(FrameBuilder& frame) {
  GlyphCache& glyphs = frame.glyphs();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (glyphs.dirtyEnd() > glyphs.dirtyBegin()) {
    glBindTexture(GL_TEXTURE_2D, glyph_texture_);
    size_t row_bytes = size_t(GlyphCache::kAtlasSize) * GlyphCache::kTexelBytes;
    // Whole rows are sent, so the source is already contiguous: dirty rows 100 to 120 need just a
    // start offset of 100 rows and a height of 20.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, glyphs.dirtyBegin(), GlyphCache::kAtlasSize,
                    glyphs.dirtyEnd() - glyphs.dirtyBegin(), GL_RG, GL_UNSIGNED_BYTE,
                    glyphs.pixels().data() + size_t(glyphs.dirtyBegin()) * row_bytes);
    glyphs.ClearDirty();
  }
  PictureAtlas& pictures = frame.pictures();
  if (!pictures.dirtyCells().empty()) {
    glBindTexture(GL_TEXTURE_2D, picture_texture_);
    constexpr int kCell = PictureAtlas::kCell;
    // GL reads the rows of an upload back to back, while a cell's rows lie a full atlas width
    // apart, so each cell is first copied into a bitmap of its own.
    Bitmap cell_bitmap(kCell, kCell);
    for (int cell : pictures.dirtyCells()) {
      // Cells are numbered row by row: at 16 to a row, cell 18 is at column 2, row 1, which is
      // pixel (256, 128).
      int x = (cell % PictureAtlas::kCellsPerRow) * kCell;
      int y = (cell / PictureAtlas::kCellsPerRow) * kCell;
      for (int row = 0; row < kCell; row++)
        std::copy_n(pictures.bitmap().Pixel(x, y + row), kCell * 4, cell_bitmap.Pixel(0, row));
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, kCell, kCell, GL_RGBA, GL_UNSIGNED_BYTE,
                      cell_bitmap.rgba.data());
      // Each cell's own mips: nothing of a neighbour bleeds in, and only new cells cost time.
      UploadMips(cell_bitmap, x, y, kPictureMipLevels);
    }
    pictures.ClearDirty();
  }
}

// Expects a frame that is already built. Without a valid camera it only clears the screen and
// draws the interface.
void Renderer::Draw(FrameBuilder& frame, const TextureRegistry& textures, int width, int height) {
  draw_calls_ = 0;
  const CameraView& cam = frame.world().camera();
  int w = width, h = height;
  GLuint target = cam.valid ? WorldTarget(width, height, w, h) : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  Color bg = cam.background;
  glClearColor(bg.r, bg.g, bg.b, 1.f);
  // glClear obeys the depth mask, so depth writes have to be on or the old depth would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (cam.valid) {
    // With no quad count the panels go to the near plane, and the world's pixels behind them fail
    // the depth test before being shaded. Their corners are in clip space, so they fit a scaled
    // target too.
    DrawOccluders(frame.ui().occluders());
    DrawWorld(frame, textures);
  }
  if (target) PresentWorld(width, height);
  glViewport(0, 0, width, height);
  DrawUi(frame);
}

// Writes panel rectangles into depth only. With `quads` = 3, a panel whose own quads start at 1
// gets depth 0.25, between quad 0 at 0.5 and quad 1 at 0: it hides the first and lets its own
// through.
void Renderer::DrawOccluders(const std::vector<UiBatcher::Occluder>& occluders, int quads) {
  if (occluders.empty()) return;
  occluder_corners_.clear();
  for (const UiBatcher::Occluder& o : occluders) {
    // Half a step nearer than the quads before the panel, half a step farther than its own.
    float z = quads > 0 ? 1.f - 2.f * (float(o.quad) + 0.5f) / (float(quads) + 1.f) : -1.f;
    const Vec4& r = o.rect;
    for (Vec2 c : {Vec2(r.x, r.y), Vec2(r.z, r.y), Vec2(r.z, r.w), Vec2(r.x, r.w)})
      occluder_corners_.push_back(Vec3(c, z));
  }
  EnsureQuadIndices(occluders.size());
  glUseProgram(occluder_.id);
  glBindVertexArray(occluder_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, occluder_buffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(occluder_corners_.size() * sizeof(Vec3)),
               occluder_corners_.data(), GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  // Where panels overlap, the nearest depth stays, whatever their order.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDrawElements(GL_TRIANGLES, GLsizei(occluders.size() * 6), GL_UNSIGNED_INT, nullptr);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  draw_calls_++;
}

// Draws between the occluders and the interface, testing against the depth the occluders left.
// Opaque batches write depth first, so that the translucent ones and the effects are hidden
// correctly behind them.
void Renderer::DrawWorld(FrameBuilder& frame, const TextureRegistry& textures) {
  const WorldBatcher& world = frame.world();
  const CameraView& cam = world.camera();
  const LightInfo& light = world.light();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // Meshes wind outward in the engine's left-handed frame; the eye-space flip mirrors that.
  glFrontFace(GL_CW);
  glUseProgram(world_.id);
  glUniformMatrix4fv(world_.Uniform("u_view_projection"), 1, GL_FALSE, &cam.viewProjection[0][0]);
  glUniform3fv(world_.Uniform("u_light_dir"), 1, &light.direction[0]);
  glUniform3fv(world_.Uniform("u_light_color"), 1, &light.color[0]);
  glUniform1f(world_.Uniform("u_ambient"), light.ambient);
  glUniform3fv(world_.Uniform("u_camera"), 1, &cam.position[0]);
  glUniform3fv(world_.Uniform("u_fog_color"), 1, &cam.background[0]);
  glUniform2f(world_.Uniform("u_fog"), cam.fogStart, cam.fogEnd);
  glUniform1i(world_.Uniform("u_texture"), 0);
  glActiveTexture(GL_TEXTURE0);

  size_t total = size_t(world.instanceCount()) * sizeof(WorldInstance);
  // DrawBatches fills this binding and points its attributes into it, so it must stay bound
  // through both calls.
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  // The capacity is in bytes and grows to one and a half times the need, so a slowly filling scene
  // does not reallocate each frame.
  if (total > instance_capacity_) {
    instance_capacity_ = total + total / 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_capacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  DrawBatches(frame, textures, false);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Translucent surfaces are still hidden by opaque ones, but must not hide each other by writing
  // depth.
  glDepthMask(GL_FALSE);
  DrawBatches(frame, textures, true);
  // Effect quads may face either way. Culling also stays off for the interface's quads and the
  // next frame's occluders.
  glDisable(GL_CULL_FACE);
  DrawFx(world);
  // Restores depth writes, without which the depth clear in DrawUi would do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

// Called once per kind, in drawing order, with one instanced draw per batch. The instance buffer
// must already be bound and large enough for both kinds.
void Renderer::DrawBatches(FrameBuilder& frame, const TextureRegistry& textures, bool transparent) {
  const WorldBatcher& world = frame.world();
  // Opaque batches take the front of the instance buffer, translucent ones follow.
  size_t offset = 0;
  for (int i : world.drawOrder()) {
    const WorldBatch& b = world.batches()[size_t(i)];
    size_t bytes = b.instances.size() * sizeof(WorldInstance);
    if (b.transparent == transparent) {
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), b.instances.data());
      const MeshBuffers& m = meshes_[size_t(b.mesh)];
      glBindVertexArray(m.vao);
      constexpr GLsizei kStride = sizeof(WorldInstance);
      for (GLuint c = 0; c < 4; c++) {
        // ES 3.0 has no base instance for a draw call, so the attributes are pointed at the
        // batch's first instance instead. The matrix takes four locations, one per column.
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, kStride,
                              Offset(offset + c * sizeof(Vec4)));
      }
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, kStride,
                            Offset(offset + offsetof(WorldInstance, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, kStride,
                            Offset(offset + offsetof(WorldInstance, emission)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, kStride,
                            Offset(offset + offsetof(WorldInstance, baseMapST)));
      glBindTexture(GL_TEXTURE_2D, WorldTexture(b.texture, textures, frame));
      glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr,
                              GLsizei(b.instances.size()));
      draw_calls_++;
    }
    // Batches of the other kind are counted too. With opaque batches of 10 and 5 instances and a
    // translucent one of 3, the last starts at instance 15 in both passes and never overwrites
    // data the opaque draws may still be reading.
    offset += bytes;
  }
}

// Relies on DrawWorld's blending, depth and culling state. The quads go out in one call, four
// vertices and six indices apiece, blended in the order they were built.
void Renderer::DrawFx(const WorldBatcher& world) {
  const std::vector<FxVertex>& fx = world.fx();
  if (fx.empty()) return;
  EnsureQuadIndices(fx.size() / 4);
  glUseProgram(fx_.id);
  glUniformMatrix4fv(fx_.Uniform("u_view_projection"), 1, GL_FALSE,
                     &world.camera().viewProjection[0][0]);
  glBindVertexArray(fx_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, fx_buffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fx.size() * sizeof(FxVertex)), fx.data(),
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, GLsizei(fx.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
  draw_calls_++;
}

// Draws the interface in one call, in stream order, on the framebuffer that Draw left bound.
// Opaque panels are laid into depth first, so quads beneath them cost no shading.
void Renderer::DrawUi(FrameBuilder& frame) {
  // Comes before the early return, so that atlas changes are uploaded even in a frame without
  // interface quads.
  UploadAtlases(frame);
  const std::vector<UiVertex>& v = frame.ui().vertices();
  if (v.empty()) return;
  EnsureQuadIndices(v.size() / 4);
  int quads = int(v.size() / 4);
  // The world's depths mean nothing on the scale of quad order, and the screen's buffer may not
  // have been used by the world at all.
  glClear(GL_DEPTH_BUFFER_BIT);
  DrawOccluders(frame.ui().occluders(), quads);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The quads only test against the panels. Their own order comes from the blending, and a
  // transparent corner must not block what follows.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_.id);
  glUniform1f(ui_.Uniform("u_quads"), float(quads));
  glUniform1i(ui_.Uniform("u_pictures"), 0);
  glUniform1i(ui_.Uniform("u_glyphs"), 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture_texture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyph_texture_);
  // Texture uploads and DrawWorld work on unit 0, so it is made active again after the glyphs are
  // bound to unit 1.
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_buffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, GLsizei(v.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
  draw_calls_++;
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// Reads the screen's framebuffer, so it belongs after Draw and before the buffers are swapped,
// when the contents are still defined. On failure `rgba` is left as it was.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL holds an error until it is asked for, so one raised by an earlier call also makes this
  // return false.
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows start at the bottom; images start at the top.
  rgba.resize(rows.size());
  size_t stride = size_t(width) * 4;
  for (int y = 0; y < height; y++) {
    // In an image of height 3, output row 0 comes from GL's row 2, row 1 from row 1 and row 2 from
    // row 0.
    std::copy_n(&rows[size_t(height - 1 - y) * stride], stride, &rgba[size_t(y) * stride]);
  }
  return true;
}
