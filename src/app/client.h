// The windowed client: a GLFW window with an OpenGL ES 3.0 context that runs the scene's loop,
// draws each frame with the Renderer, turns mouse and keyboard into sticks, clicks and the back
// key, and plays the scene's sounds through OpenAL. Needs a display; the game itself is the one
// the caller has built and started.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/draw/quality.h"
#include "platform/widgets.h"
#include "scene/game_scene.h"

class FrameBuilder;

struct ClientOptions {
  int width = 540, height = 960;  // window size in screen coordinates
  long frames = -1;               // > 0: stop after this many frames (fixed 1/60 s each)
  std::string screenshot;         // with frames: the last frame is written here as PNG
  // The world's samples per pixel at the best quality; 0 turns multisampling off.
  int msaa = 4;
  // Step the world's quality down from there while frames are slow, and back (QualityStep);
  // otherwise every frame is drawn at `msaa` and full scale, alike on every machine.
  bool auto_quality = true;
  std::string font_dir;  // NanumGothic.ttf and NanumGothicBold.ttf; empty: the system's
  // Open the sound device with the window; otherwise OpenAudio does, later (the clips take a
  // moment to make: the page draws its first frame before).
  bool open_audio = true;
  // Keep the generated art beside the save between runs (the desktop does).
  bool art_cache = true;
  // The art made when the game was built (app/draw/prebuilt_art.h); empty: none.
  std::string prebuilt_art;
};

// One open window playing one game, a frame per Step. The desktop calls Step in its own loop;
// the browser calls it from the page's animation frame.
class Client {
 public:
  // Opens the window, the renderer, the fonts and the audio; null (message on stderr) on failure.
  static std::unique_ptr<Client> Open(GameScene& game, const ClientOptions& options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // One frame: input, the game's step, the frame built, drawn and shown. False once the client
  // is done (the window closed, the game quit, the frames asked for drawn, or a failure).
  bool Step();
  // Plays the scene's sounds from now on, when a device is found.
  void OpenAudio();
  // 0 after a clean run, 1 after a failure (message on stderr).
  int result() const;
  long frames() const;
  // Averages over the last 60 frames, in milliseconds: the game's step, the whole frame's work.
  double stepMs() const;
  double frameMs() const;
  // The world's drawing quality now: samples per pixel and render scale.
  QualityStep::Level quality() const;

  FrameBuilder& frame();
  // Touches and the mouse reach the interface through here, in canvas units (y up).
  UiInput& ui();
  // The last frame's interface canvas size, in canvas units.
  Vec2 canvasSize() const;
  // Where the interface object at `path` is on the window, in fractions of the window's size
  // measured from its top-left corner; nothing when it is missing, inactive or no widget.
  std::optional<Rect> Locate(const std::string& path) const;

 private:
  struct State;
  explicit Client(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// True when a window can be opened (an X11 or Wayland display is reachable); the window system
// then stays open for RunClient.
bool ClientDisplayAvailable();
// Runs until the window closes, the game quits or a quit signal arrives; 0 on success, 1 on
// failure (message on stderr). F3 shows and hides the frame-rate readout.
int RunClient(GameScene& game, const ClientOptions& options);
