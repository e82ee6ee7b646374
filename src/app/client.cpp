#include "app/client.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "app/draw/frame.h"
#include "app/draw/frame_stats.h"
#include "app/draw/prebuilt_art.h"
#include "app/openal_audio.h"
#include "app/renderer.h"
#include "combat/player.h"
#include "platform/quit_signal.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
// Taken while the program's statics are made, before main: the start-up trace counts from here.
const auto kProcessStart = std::chrono::steady_clock::now();

// With VS_TRACE_START set, the time from process start to each step before the first frame.
void TraceStart(const char* step, const char* detail = "") {
  static const bool enabled = std::getenv("VS_TRACE_START") != nullptr;
  if (!enabled) return;
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
          .count();
  std::fprintf(stderr, "veinstrike: start: %-12s %7.1f ms %s\n", step, ms, detail);
}

// With VS_TRACE_QUALITY set, every step of the world's quality.
void TraceQuality(long frame, const QualityStep::Level& level) {
  static const bool enabled = std::getenv("VS_TRACE_QUALITY") != nullptr;
  if (enabled)
    std::fprintf(stderr, "veinstrike: quality: frame %ld: msaa %d, scale %.2f\n", frame, level.msaa,
                 double(level.scale));
}

void ReportGlfwError(int code, const char* text) {
  std::fprintf(stderr, "veinstrike: window: %s (%d)\n", text, code);
}

// Keyboard and mouse as the touch controls of the phone: keys and the mouse tilt the sticks
// while no finger (the mouse dragging a stick) holds them.
class DesktopInput {
 public:
  DesktopInput(GLFWwindow* window, GameScene& game)
      : window_(window), scene_(game.scene), game_(game), ui_(game.scene) {
    glfwSetWindowUserPointer(window, this);
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
      static_cast<DesktopInput*>(glfwGetWindowUserPointer(w))->OnMouseButton(button, action);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) {
      static_cast<DesktopInput*>(glfwGetWindowUserPointer(w))->OnCursor();
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
      auto* self = static_cast<DesktopInput*>(glfwGetWindowUserPointer(w));
      if (action != GLFW_PRESS) return;
      if (key == GLFW_KEY_ESCAPE) self->back_ = true;
      if (key == GLFW_KEY_F3) self->show_stats_ = !self->show_stats_;
    });
  }

  // The frame's interface layout (canvas size and scale) and the camera for mouse aiming.
  void SetView(Vec2 canvas_size, Vec2 framebuffer, const CameraView& camera) {
    ui_.SetCanvasSize(canvas_size);
    canvas_size_ = canvas_size;
    framebuffer_ = framebuffer;
    camera_ = camera;
  }

  bool showStats() const { return show_stats_; }
  UiInput& ui() { return ui_; }

  // Sticks and the back key for the coming frame.
  void Apply() {
    scene_.input().backPressed = back_;
    back_ = false;
    Vec2 move = Keys(GLFW_KEY_A, GLFW_KEY_D, GLFW_KEY_S, GLFW_KEY_W) +
                Keys(GLFW_KEY_LEFT, GLFW_KEY_RIGHT, GLFW_KEY_DOWN, GLFW_KEY_UP);
    Drive(game_.registry.player->Left_Joystick, move, left_driven_);
    Vec2 aim = Keys(GLFW_KEY_J, GLFW_KEY_L, GLFW_KEY_K, GLFW_KEY_I);
    if (mouse_aim_) aim = MouseAim();
    Drive(game_.registry.player->Right_Joystick, aim, right_driven_);
  }

 private:
  Vec2 CursorPixels() const {
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window_, &x, &y);
    int w = 1, h = 1;
    glfwGetWindowSize(window_, &w, &h);
    // Window coordinates may differ from pixels on high-density screens; y runs up.
    Vec2 scale = framebuffer_ / glm::max(Vec2(float(w), float(h)), Vec2(1.f));
    return Vec2(float(x) * scale.x, framebuffer_.y - float(y) * scale.y);
  }
  Vec2 CanvasPoint() const { return CursorPixels() / framebuffer_ * canvas_size_; }

  void OnMouseButton(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Vec2 p = CanvasPoint();
    if (action == GLFW_PRESS) {
      // Widgets and the sticks' rings take the press like a finger; the field aims and fires.
      mouse_ui_ = ui_.MouseDown(0, p);
      mouse_aim_ = !mouse_ui_;
    } else if (action == GLFW_RELEASE) {
      if (mouse_ui_) ui_.PointerUp(0, p);
      mouse_ui_ = mouse_aim_ = false;
    }
  }

  void OnCursor() {
    if (mouse_ui_) ui_.PointerMove(0, CanvasPoint());
  }

  Vec2 Keys(int left, int right, int down, int up) const {
    auto pressed = [&](int key) { return glfwGetKey(window_, key) == GLFW_PRESS ? 1.f : 0.f; };
    return Vec2(pressed(right) - pressed(left), pressed(up) - pressed(down));
  }

  // The stick reading that turns the player toward the ground point under the cursor: the
  // player reads sticks in the camera's heading.
  Vec2 MouseAim() const {
    if (!camera_.valid) return Vec2(0.f);
    Vec3 player = game_.registry.player->transform().position();
    Vec3 target;
    if (!camera_.GroundPoint(CursorPixels(), player.y + 0.5f, target)) return Vec2(0.f);
    Vec2 d(target.x - player.x, target.z - player.z);
    Vec2 f(camera_.forward.x, camera_.forward.z);
    if (glm::length(d) < 1e-3f || glm::length(f) < 1e-3f) return Vec2(0.f);
    f = glm::normalize(f);
    Vec2 r(f.y, -f.x);
    return glm::normalize(Vec2(glm::dot(d, r), glm::dot(d, f)));
  }

  // A stick under a popup or the exit panel ignores keys and mouse aim, as it ignores touches.
  void Drive(VirtualJoystick* stick, Vec2 v, bool& driven) const {
    if (!stick || stick->held()) return;
    if (glm::dot(v, v) > 0.f && ui_.Reachable(*stick)) {
      stick->SetValue(glm::normalize(v));
      driven = true;
    } else if (driven) {
      stick->SetValue(Vec2(0.f));
      driven = false;
    }
  }

  GLFWwindow* window_;
  Scene& scene_;
  GameScene& game_;
  UiInput ui_;
  Vec2 canvas_size_{1080.f, 1920.f};
  Vec2 framebuffer_{1.f};
  CameraView camera_;
  bool back_ = false, mouse_ui_ = false, mouse_aim_ = false, show_stats_ = false;
  bool left_driven_ = false, right_driven_ = false;
};

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The window has no alpha worth keeping: write it opaque.
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; i++) {
    for (size_t c = 0; c < 3; c++) rgb[i * 3 + c] = rgba[i * 4 + c];
  }
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// Music that started before the client took over (the headless first frame and script) keeps
// playing through the new backend; one-shot effects from then are long over.
void ResumeLoops(Scene& scene) {
  for (const auto& o : scene.objects()) {
    for (const auto& c : o->components()) {
      auto* source = dynamic_cast<AudioSource*>(c.get());
      if (source && source->loop && source->isPlaying()) scene.audio().OnPlay(*source);
    }
  }
}

// The generated art is kept beside the save; it is made anew for another build or other fonts.
struct ArtCacheFile {
  std::filesystem::path path;
  uint64_t key = 0;
};

ArtCacheFile ArtCacheOf(const GameScene& game, const ClientOptions& options) {
  if (!game.saves || !options.art_cache) return {};
  const std::string fonts = VS_FONT_DIR;
  return {
      game.saves->DataDir() / "cache" / "art.bin",
      ArtCacheKey({"/proc/self/exe", fonts + "/NanumGothic.ttf", fonts + "/NanumGothicBold.ttf"})};
}

GLFWwindow* OpenWindow(const ClientOptions& options) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  // The window itself is never multisampled: the renderer draws the world multisampled into a
  // target of its own when the quality calls for it, and the interface needs no samples.
  glfwWindowHint(GLFW_SAMPLES, 0);
  // EGL first, as on the phone and in the browser; the native API where EGL is missing.
  for (int api : {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API}) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
    if (GLFWwindow* w =
            glfwCreateWindow(options.width, options.height, "Veinstrike", nullptr, nullptr)) {
      return w;
    }
  }
  return nullptr;
}

}  // namespace

struct Client::State {
  State(GameScene& g, const ClientOptions& o, GLFWwindow* w)
      : game(g), scene(g.scene), options(o), window(w), input(w, g), quality(o.msaa) {}
  GameScene& game;
  Scene& scene;
  ClientOptions options;
  GLFWwindow* window;
  Renderer renderer;
  FrameBuilder frame;
  ArtCacheFile art;
  bool prebuilt_loaded = false, art_loaded = false;
  DesktopInput input;
  FrameStats stats;
  FrameTimings timings;
  QualityStep quality;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  long n = 0;
  int rc = 0;
  bool done = false;
};

std::unique_ptr<Client> Client::Open(GameScene& game, const ClientOptions& options) {
  glfwSetErrorCallback(ReportGlfwError);
  if (!glfwInit()) return nullptr;
  GLFWwindow* window = OpenWindow(options);
  if (!window) {
    std::fprintf(stderr, "veinstrike: cannot open an OpenGL ES 3.0 window\n");
    glfwTerminate();
    return nullptr;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  TraceStart("window");
  auto s = std::make_unique<State>(game, options, window);
  s->art = ArtCacheOf(game, options);
  std::string fonts = options.font_dir.empty() ? VS_FONT_DIR : options.font_dir;
  s->prebuilt_loaded = !options.prebuilt_art.empty() &&
                       s->frame.prebuiltArt().Load(options.prebuilt_art, PrebuiltArtKey(fonts));
  s->art_loaded = !s->art.path.empty() && s->frame.artCache().Load(s->art.path, s->art.key);
  std::string error;
  if (!s->renderer.Init(error) || !s->frame.LoadFonts(fonts, error)) {
    std::fprintf(stderr, "veinstrike: %s\n", error.c_str());
    s->rc = 1;
    s->done = true;
  }
  TraceStart("renderer", Renderer::Name());
  std::unique_ptr<Client> client(new Client(std::move(s)));
  if (options.open_audio) client->OpenAudio();
  return client;
}

void Client::OpenAudio() {
  if (std::unique_ptr<OpenAlAudio> audio = OpenAlAudio::Open()) {
    s_->scene.SetAudioBackend(std::move(audio));
    ResumeLoops(s_->scene);
  }
}

Client::Client(std::unique_ptr<State> state) : s_(std::move(state)) {}

Client::~Client() {
  std::string error;
  const ArtCacheFile& art = s_->art;
  if (!art.path.empty() && s_->frame.artCache().changed() &&
      !s_->frame.artCache().Save(art.path, art.key, &error))
    std::fprintf(stderr, "veinstrike: cannot keep the generated art: %s\n", error.c_str());
  // The scene outlives the window: give it back a backend that needs no device.
  s_->scene.SetAudioBackend(std::make_unique<RecordingAudio>());
  GLFWwindow* window = s_->window;
  s_.reset();  // the renderer's GL objects go while their context is still current
  glfwDestroyWindow(window);
  glfwTerminate();
}

bool Client::Step() {
  State& s = *s_;
  if (s.done) return false;
  if (glfwWindowShouldClose(s.window) || s.scene.quitRequested() || quit_signal::Received()) {
    s.done = true;
    return false;
  }
  glfwPollEvents();
  int w = 1, h = 1;
  glfwGetFramebufferSize(s.window, &w, &h);
  Vec2 screen(float(std::max(w, 1)), float(std::max(h, 1)));
  s.input.Apply();
  s.scene.input().screenSize = screen;
  auto now = std::chrono::steady_clock::now();
  bool fixed_step = s.options.frames > 0;
  float dt = fixed_step ? float(kFrameTime)
                        : std::min(std::chrono::duration<float>(now - s.last).count(),
                                   Time::kMaxFrameDelta);
  double period = std::chrono::duration<double>(now - s.last).count();
  s.last = now;
  s.game.Step(dt);
  auto stepped = std::chrono::steady_clock::now();
  s.frame.Build(s.scene, screen);
  QualityStep::Level level =
      s.options.auto_quality ? quality() : QualityStep::Level{s.options.msaa, 1.f};
  if (s.input.showStats()) {
    char line[96];
    std::snprintf(line, sizeof line, "%.*s  msaa %d  x%.2f", int(s.stats.text().size()),
                  s.stats.text().data(), level.msaa, double(level.scale));
    s.frame.AddOverlay(line);
  }
  if (s.n == 0) {
    TraceStart("frame built", s.prebuilt_loaded
                                  ? (s.art_loaded ? "(art prebuilt and cached)" : "(art prebuilt)")
                                  : (s.art_loaded ? "(art from the cache)" : "(art made)"));
  }
  s.input.SetView(s.frame.ui().canvasSize(), screen, s.frame.world().camera());
  s.renderer.SetWorldQuality(level.msaa, level.scale);
  s.renderer.Draw(s.frame, s.scene.textures(), w, h);
  s.done = fixed_step && s.n + 1 >= s.options.frames;
  if (s.done && !s.options.screenshot.empty()) {
    std::vector<uint8_t> rgba;
    if (!s.renderer.ReadPixels(w, h, rgba) || !WritePng(s.options.screenshot, w, h, rgba)) {
      std::fprintf(stderr, "veinstrike: cannot write %s\n", s.options.screenshot.c_str());
      s.rc = 1;
    }
  }
  glfwSwapBuffers(s.window);
  if (s.n == 0) TraceStart("first swap");
  auto end = std::chrono::steady_clock::now();
  s.stats.Add(period, std::chrono::duration<double>(end - now).count());
  // The first frames pay for making and uploading the art: they say nothing of the rate. Fixed
  // frames do not wait for the display: their work is their period.
  double spent = fixed_step ? std::chrono::duration<double>(end - now).count() : period;
  if (s.options.auto_quality && s.n > QualityStep::kWindow) {
    s.quality.Add(spent);
    if (!(s.quality.level() == level)) TraceQuality(s.n, s.quality.level());
  }
  s.timings.Add(std::chrono::duration<double>(stepped - now).count(),
                std::chrono::duration<double>(end - now).count());
  s.n++;
  return !s.done;
}

int Client::result() const { return s_->rc; }
long Client::frames() const { return s_->n; }
double Client::stepMs() const { return s_->timings.stepMs(); }
double Client::frameMs() const { return s_->timings.frameMs(); }
QualityStep::Level Client::quality() const { return s_->quality.level(); }
FrameBuilder& Client::frame() { return s_->frame; }
UiInput& Client::ui() { return s_->input.ui(); }
Vec2 Client::canvasSize() const { return s_->frame.ui().canvasSize(); }

std::optional<Rect> Client::Locate(const std::string& path) const {
  const GameObject* o = s_->scene.Find(path);
  if (!o || !o->activeInHierarchy() || !o->GetComponent<RectTransform>()) return std::nullopt;
  const GameObject* root = o;
  while (root->parent()) root = root->parent();
  const Canvas* canvas = root->GetComponent<Canvas>();
  if (!canvas) return std::nullopt;
  // Each canvas scales to the window on its own: measure on the object's own canvas.
  Vec2 size = canvas->CanvasSize(s_->scene.input().screenSize);
  UiInput input(s_->scene);
  input.SetCanvasSize(size);
  Rect r = input.RectOf(*o);
  return Rect{r.x / size.x, 1.f - (r.y + r.h) / size.y, r.w / size.x, r.h / size.y};
}

bool ClientDisplayAvailable() {
  glfwSetErrorCallback(nullptr);
  // Left open for RunClient, which ends it: opening the display twice cost every start ~20 ms.
  return glfwInit() == GLFW_TRUE;
}

int RunClient(GameScene& game, const ClientOptions& options) {
  std::unique_ptr<Client> client = Client::Open(game, options);
  if (!client) return 1;
  bool fixed_step = options.frames > 0;
  for (;;) {
    auto start = std::chrono::steady_clock::now();
    if (!client->Step()) break;
    if (!fixed_step) {
      // Swap intervals are not honoured everywhere (virtual displays): cap the rate here too.
      auto spent = std::chrono::steady_clock::now() - start;
      auto budget = std::chrono::duration<double>(kFrameTime);
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  return client->result();
}
