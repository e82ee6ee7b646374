#include "ui/motion.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/widgets.h"

void Destroy::OnEnable() {
  Invoke(Destroy_Time, [this] { gameObject()->SetActive(false); });
}

void Shoot_Bounce::Bounce_Start() {
  time = 0.f;
  if (Bouncing) return;  // the running recoil simply starts over
  mid_time = Max_time * mid_value;
  Bouncing = true;
  if (isActiveAndEnabled()) Step();
}

void Shoot_Bounce::OnEnable() {
  // A trigger while inactive, or a recoil cut short by a deactivation, leaves the flag set with
  // no recoil running: every later trigger would be taken for a restart and the gun would never
  // move again. A cut recoil also leaves the gun off its rest.
  if (Bouncing) transform().SetLocalPosition(Vec3(0.f));
  Bouncing = false;
  time = 0.f;
}

void Shoot_Bounce::Step() {
  if (time >= Max_time) {
    transform().SetLocalPosition(Vec3(0.f));
    Bouncing = false;
    return;
  }
  time += scene().time().deltaTime;
  float x = time <= mid_time
                ? math::Lerp(0.f, move_Length, time / mid_time)
                : math::Lerp(0.f, move_Length, (Max_time - time) / (Max_time - mid_time));
  transform().SetLocalPosition(Vec3(x, 0.f, 0.f));
  InvokeNextFrame([this] { Step(); });
}

void Bounce::Awake() {
  if (mysize.x == 0.f) Size_reload();
}

void Bounce::Size_reload() { Size_reload_Fit(transform().localScale()); }

void Bounce::Size_reload_Fit(Vec3 size) {
  mysize = size;
  WantSize_xyz = mysize * WantSize;
  HalfTime = _upSizeTime * 0.5f;
}

void Bounce::OnEnable() {
  Bouncing = false;
  if (Always) InvokeNextFrame([this] { Loop(); });
}

void Bounce::Bounce_Start() {
  time = 0.f;
  // The running pulse, or the endless one, simply starts over.
  if (Bouncing || Always) return;
  Bouncing = true;
  if (isActiveAndEnabled()) InvokeNextFrame([this] { Step(); });
}

void Bounce::resetAnim() {
  time = 0.f;
  Bouncing = false;
}

bool Bounce::Pose() {
  if (time <= _upSizeTime * 0.5f) {
    transform().SetLocalScale(math::Lerp(mysize, WantSize_xyz, time / HalfTime));
  } else if (time <= _upSizeTime) {
    transform().SetLocalScale(math::Lerp(WantSize_xyz, mysize, (time - HalfTime) / HalfTime));
  } else {
    return false;
  }
  return true;
}

void Bounce::Step() {
  time += scene().time().deltaTime;
  if (!Bouncing) return;  // stopped where it stands
  if (Pose()) {
    InvokeNextFrame([this] { Step(); });
    return;
  }
  time = 0.f;
  Bouncing = false;
  transform().SetLocalScale(mysize);
}

void Bounce::Loop() {
  if (!Pose()) time = 0.f;
  time += scene().time().deltaTime;
  InvokeNextFrame([this] { Loop(); });
}

void BounceBtn::Size_reload() {
  // A pop-in may be running when the button starts: its resting scale is the one to keep.
  const BounceStart* pop = gameObject()->GetComponent<BounceStart>();
  mysize = pop ? pop->mysize : transform().localScale();
  WantSize_xyz = mysize * WantSize;
}

void BounceBtn::PointerDown() {
  if (is_Pressed || !isActiveAndEnabled()) return;
  if (mysize.x == 0.f) Size_reload();  // pressed in the frame it was shown, before its start
  Down_time = 0.f;
  Up_time = 0.f;
  is_Pressed = true;
  From_size = transform().localScale();
  // Pressed again while springing back: the running routine turns round.
  if (Squashing) return;
  Squashing = true;
  InvokeNextFrame([this] { Step(); });
}

void BounceBtn::PointerUp() {
  if (!is_Pressed) return;
  is_Pressed = false;
  From_size = transform().localScale();  // back from where the squash got to
}

void BounceBtn::Step() {
  float dt = scene().time().deltaTime;
  if (is_Pressed) {
    Down_time += dt;
    transform().SetLocalScale(Down_time <= UpTime
                                  ? math::Lerp(From_size, WantSize_xyz, Down_time / UpTime)
                                  : WantSize_xyz);
    InvokeNextFrame([this] { Step(); });
    return;
  }
  Up_time += dt;
  if (Up_time <= UpTime) {
    transform().SetLocalScale(math::Lerp(From_size, mysize, Up_time / UpTime));
    InvokeNextFrame([this] { Step(); });
    return;
  }
  transform().SetLocalScale(mysize);
  Squashing = false;
}

void BounceBtn::OnDisable() {
  if (mysize.x != 0.f) transform().SetLocalScale(mysize);
  // The routine has ended with the object, and the button forgets its press without a pointer
  // up: a press left standing would make the button ignore every later one.
  Squashing = false;
  is_Pressed = false;
}

void Bounce_Anim::Anim_Start() {
  CancelRoutine(next_);
  for (GameObject* o : Anim_objs) o->SetActive(false);
  if (!Anim_objs.empty() && isActiveAndEnabled()) Reveal(0);
}

void Bounce_Anim::Reveal(size_t i) {
  Anim_objs[i]->SetActive(true);
  if (i + 1 < Anim_objs.size()) next_ = Invoke(Cool, [this, i] { Reveal(i + 1); });
}

void Background_Scroll::Update() {
  if (!img) return;
  float dt = scene().time().deltaTime;
  // The picture repeats every unit: kept within one, the position never loses precision.
  float x = img->uvRect.x + _x * dt, y = img->uvRect.y + _y * dt;
  img->uvRect.x = x - std::floor(x);
  img->uvRect.y = y - std::floor(y);
}

void ScreenSizeWatcher::Start() {
  Vec2 screen = scene().input().screenSize;
  lastWidth = int(screen.x);
  lastHeight = int(screen.y);
  Apply();
}

void ScreenSizeWatcher::Update() {
  Vec2 screen = scene().input().screenSize;
  if (int(screen.x) == lastWidth && int(screen.y) == lastHeight) return;
  lastWidth = int(screen.x);
  lastHeight = int(screen.y);
  Apply();
}

void ScreenSizeWatcher::Apply() {
  if (!canvasScaler) return;
  bool wide = lastHeight > 0 && targetAspectRatio <= float(lastWidth) / float(lastHeight);
  canvasScaler->matchWidthOrHeight = wide ? 1.f : 0.f;
}

void BounceStart::Awake() {
  // A pulse on the same object rests at the scale read before the pop-in first moves it.
  if (Bounce* pulse = gameObject()->GetComponent<Bounce>()) pulse->Size_reload();
  Size_reload();
}

void BounceStart::Size_reload() {
  mysize = transform().localScale();
  if (mysize == Vec3(0.f)) mysize = Vec3(1.f);  // built hidden: rest at full size
  WantSize_xyz = mysize * WantSize;
  First_Time = _upSizeTime * Middle_value;
  Second_Time = _upSizeTime - First_Time;
}

void BounceStart::OnEnable() {
  time = 0.f;
  transform().SetLocalScale(Vec3(0.f));
  InvokeNextFrame([this] { Grow(); });
}

void BounceStart::Grow() {
  if (time > First_Time) {
    Settle();
    return;
  }
  time += scene().time().deltaTime;
  transform().SetLocalScale(math::Lerp(Vec3(0.f), WantSize_xyz, time / First_Time));
  InvokeNextFrame([this] { Grow(); });
}

void BounceStart::Settle() {
  if (time > _upSizeTime) {
    time = 0.f;
    transform().SetLocalScale(mysize);
    return;
  }
  time += scene().time().deltaTime;
  transform().SetLocalScale(math::Lerp(WantSize_xyz, mysize, (time - First_Time) / Second_Time));
  InvokeNextFrame([this] { Settle(); });
}
