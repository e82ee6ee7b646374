// The windowed client: a GLFW window with an OpenGL ES 3.0 context that runs the scene's loop,
// draws each frame with the Renderer, turns mouse and keyboard into sticks, clicks and the back
// key, and plays the scene's sounds through OpenAL. Needs a display; the game itself is the one
// the caller has built and started.
#pragma once

#include <string>

#include "scene/game_scene.h"

struct ClientOptions {
  int width = 540, height = 960;  // window size in screen coordinates
  long frames = -1;               // > 0: stop after this many frames (fixed 1/60 s each)
  std::string screenshot;         // with frames: the last frame is written here as PNG
  int msaa = 4;                   // samples per pixel; 0 turns multisampling off
};

// True when a window can be opened (an X11 or Wayland display is reachable); the window system
// then stays open for RunClient.
bool ClientDisplayAvailable();
// Runs until the window closes, the game quits or a quit signal arrives; 0 on success, 1 on
// failure (message on stderr). F3 shows and hides the frame-rate readout.
int RunClient(GameScene& game, const ClientOptions& options);
