/*
 * Hands each screen finger the lowest free pointer id, and folds the requests made during a
 * running copy into a single follow-up.
 */
#include "platform/touch_pointers.h"

int TouchPointers::Press(long finger) {
  if (int id = Find(finger); id >= 0) return id;
  for (size_t i = 0; i < fingers_.size(); i++) {
    if (fingers_[i]) continue;
    fingers_[i] = finger;
    return first_ + int(i);
  }
  return -1;
}

int TouchPointers::Find(long finger) const {
  for (size_t i = 0; i < fingers_.size(); i++)
    if (fingers_[i] == finger) return first_ + int(i);
  return -1;
}

int TouchPointers::Release(long finger) {
  int id = Find(finger);
  if (id >= 0) fingers_[size_t(id - first_)].reset();
  return id;
}

bool SerialCopy::Request() {
  if (running_) {
    again_ = true;
    return false;
  }
  running_ = true;
  return true;
}

bool SerialCopy::Finished() {
  // Three requests during one copy set again_ once: this returns true, then false when the
  // follow-up ends.
  running_ = again_;
  again_ = false;
  return running_;
}
