// An audit of the interface as it is laid out for one canvas size, from the widget tree and its
// colours alone (nothing is rasterised): a label whose text takes more lines than it was made
// for or does not fit its box, two controls a finger can reach that overlap, something drawn
// off the screen, and text under 3:1 contrast against what is drawn behind it.
#pragma once

#include <string>
#include <vector>

#include "app/draw/glyphs.h"
#include "platform/scene.h"
#include "platform/widgets.h"

struct LayoutFault {
  enum Kind { Wrap, Cut, Overlap, OffScreen, Contrast };
  Kind kind = Wrap;
  std::string path;    // the object at fault
  std::string detail;  // what is wrong, with the figures
};

const char* LayoutFaultName(LayoutFault::Kind kind);

// The whole of every active canvas at `canvas` units (the size the client gives it for the
// window). Text behind which the 3D world shows through is held against both a pale and a dark
// ground, since the field has both. A see-through layer drawn over a text dims the text and its
// ground alike; one that takes presses is a popup's backdrop, and the text it covers is out of
// play (as is what a message under `overlays` covers, outside the overlays). What lies under
// `overlays` (messages shown over everything for a moment, on purpose) is checked for fit and
// contrast but may cover controls.
std::vector<LayoutFault> AuditLayout(const Scene& scene, Vec2 canvas, GlyphCache& glyphs,
                                     const std::vector<const GameObject*>& overlays = {});
