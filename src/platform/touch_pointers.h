// Fingers to pointer ids for UiInput: each finger the screen reports (by its own identifier)
// holds one id from first..last while it touches, so two fingers never share a capture and a
// finger never takes the mouse's id.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

class TouchPointers {
 public:
  TouchPointers(int first, int last) : first_(first), fingers_(size_t(last - first + 1)) {}
  // The id for a finger coming down; -1 when every id is held (the finger is then ignored).
  // A finger already down keeps its id.
  int Press(long finger);
  // The id the finger holds, or -1.
  int Find(long finger) const;
  // The finger lifts: its id is free again. Returns the id it held, or -1.
  int Release(long finger);

 private:
  int first_;
  // Per id: the finger that holds it, if any (any value is a possible identifier).
  std::vector<std::optional<long>> fingers_;
};

// One copy at a time to slow storage (the browser's IndexedDB): a request while a copy runs
// asks for exactly one more after it, however many come meanwhile.
class SerialCopy {
 public:
  // True: start a copy now. False: one is running; another follows it.
  bool Request();
  // The running copy ended. True: start the next one now (requests came meanwhile).
  bool Finished();
  bool running() const { return running_; }

 private:
  bool running_ = false, again_ = false;
};
