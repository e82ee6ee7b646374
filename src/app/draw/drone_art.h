// The drones' hull textures, one per grade: brushed plates with seams and rivets, and a band in
// the grade's colour that grows richer up the grades (chevrons for epic, a gold trim for
// legendary).
#pragma once

#include <string_view>

#include "app/draw/bitmap.h"

// "drone_hull:N" for grade N; false for any other name.
bool IsDroneHullName(std::string_view name, int& grade);
Bitmap MakeDroneHullTexture(int grade, int size = 64);
