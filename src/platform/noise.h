// 2-D Perlin gradient noise in single precision, returning values in [0, 1] with mean 0.5. The
// field thresholds were tuned for this distribution, so its shape is part of the game's content.
#pragma once

namespace noise {
float Perlin(float x, float y);
}
