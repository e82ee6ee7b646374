// The boss stages' art, generated: the arena's floor tiles and the boss portraits of the stage
// panel, the HUD and the end panels, one per stage number in that number's monster look.
#pragma once

#include "app/draw/bitmap.h"
#include "app/draw/painter.h"

// Worn basalt flagstones with glowing red seams; tiles every 4 world units.
Bitmap MakeArenaFloor(int size = 256);
// The portrait "boss:n": the monster of look n seen from the front, body, crest and eyes.
void PaintBossPicture(Painter& p, int n);
