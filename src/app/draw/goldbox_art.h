// The gold box run's world textures, generated: the crate faces of the three box sizes side by
// side in one atlas (a size's boxes show column size - 1), and the vault floor of its cells.
#pragma once

#include "app/draw/bitmap.h"

// Three square faces, one per box size: gold plating in a dark frame, riveted; the middle size
// adds cross straps, the largest a gem set in its lid.
Bitmap MakeGoldBoxAtlas(int face_px = 96);
// A cell's floor: dark stone slabs in a gold-inlaid border, one cell per texture.
Bitmap MakeVaultFloor(int size = 256);
