// Small self-contained motion effects: each animates the object it sits on, frame by frame, and
// stops when the object goes inactive.
#pragma once

#include <vector>

#include "platform/object.h"

class Canvas;
class RawImage;

// Hides its object a fixed time after it becomes active (effects, alerts).
class Destroy : public Component {
 public:
  float Destroy_Time = 1.f;
  void OnEnable();
};

// The weapon's recoil: a slide along the local x axis and back.
class Shoot_Bounce : public Component {
 public:
  float move_Length = -0.12f;
  float mid_value = 0.3f;
  float Max_time = 0.12f;
  float time = 0.f;
  float mid_time = 0.f;
  bool Bouncing = false;

  void Bounce_Start();
  void OnEnable();

 private:
  void Step();
};

// Chooses how the interface canvas scales: to the screen's height once the screen is at least
// as wide as `targetAspectRatio`, to its width otherwise (portrait phones).
class ScreenSizeWatcher : public Component {
 public:
  Canvas* canvasScaler = nullptr;
  float targetAspectRatio = 1.778f;
  int lastWidth = 0;
  int lastHeight = 0;

  void Start();
  void Update();

 private:
  void Apply();
};

// A pulse of the local scale up to `WantSize` times the resting scale and back: once per
// Bounce_Start (a hit target), or endlessly while active when `Always` is set. A new start during
// a pulse restarts its timing rather than running a second one.
class Bounce : public Component {
 public:
  float time = 0.f;
  float WantSize = 5.f;
  float _upSizeTime = 0.2f;
  float HalfTime = 0.1f;
  bool Bouncing = false;
  bool Always = false;
  Vec3 mysize{0.f};  // the resting scale; zero until read
  Vec3 WantSize_xyz{0.f};

  void Awake();
  void OnEnable();
  void Size_reload();
  void Size_reload_Fit(Vec3 size);
  void Bounce_Start();
  void resetAnim();

 private:
  // The scale at `time` of a pulse; false once the pulse is over.
  bool Pose();
  void Step();
  void Loop();
};

// The squash of a pressed button: down to `WantSize` times the resting scale while held, back on
// release, each within `UpTime`. Every move starts from the scale the button has, so a quick
// release or a second press mid-release never jumps, and one routine serves both.
class BounceBtn : public Component {
 public:
  float Down_time = 0.f;
  float Up_time = 0.f;
  float WantSize = 0.9f;
  float UpTime = 0.1f;
  bool is_Pressed = false;
  bool Squashing = false;  // the routine runs
  Vec3 mysize{0.f};        // the resting scale; zero until read
  Vec3 WantSize_xyz{0.f};
  Vec3 From_size{0.f};  // the scale at the last press or release

  void Start() { Size_reload(); }
  void Size_reload();
  void PointerDown();
  void PointerUp();
  void OnDisable();

 private:
  void Step();
};

// Reveals its objects one after another, `Cool` seconds apart, each time it becomes active.
class Bounce_Anim : public Component {
 public:
  std::vector<GameObject*> Anim_objs;
  float Cool = 0.12f;

  void OnEnable() { Anim_Start(); }
  void Anim_Start();

 private:
  void Reveal(size_t i);
  RoutineHandle next_;
};

// Scrolls a repeated picture by (`_x`, `_y`) picture units per second.
class Background_Scroll : public Component {
 public:
  RawImage* img = nullptr;
  float _x = 0.f;
  float _y = 0.f;

  void Update();
};

// A pop-in from zero scale, overshooting a little, each time the object becomes active.
class BounceStart : public Component {
 public:
  float time = 0.f;
  float WantSize = 1.2f;
  float _upSizeTime = 0.2f;
  float Middle_value = 0.6f;
  float First_Time = 0.f;
  float Second_Time = 0.f;
  Vec3 mysize{1.f};
  Vec3 WantSize_xyz{1.f};

  void Awake();
  void Size_reload();
  void OnEnable();

 private:
  void Grow();
  void Settle();
};
