#include "ui/motion.h"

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
  if (Bouncing) return;  // the running pulse simply starts over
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
