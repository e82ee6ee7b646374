/*
 * Averages 2 x 2 pixels channel by channel to make the next smaller image; a side of one pixel
 * stays one, the clamped coordinates reading that pixel twice.
 */
#include "app/draw/bitmap.h"

#include <algorithm>

Bitmap HalfSize(const Bitmap& b) {
  Bitmap out(std::max(b.width / 2, 1), std::max(b.height / 2, 1));
  for (int y = 0; y < out.height; y++) {
    int y0 = std::min(2 * y, b.height - 1), y1 = std::min(2 * y + 1, b.height - 1);
    for (int x = 0; x < out.width; x++) {
      int x0 = std::min(2 * x, b.width - 1), x1 = std::min(2 * x + 1, b.width - 1);
      const uint8_t *p = b.Pixel(x0, y0), *q = b.Pixel(x1, y0), *r = b.Pixel(x0, y1),
                    *s = b.Pixel(x1, y1);
      uint8_t* o = out.Pixel(x, y);
      // Adding 2 rounds to nearest: a sum of 7 gives 2, not 1.
      for (int c = 0; c < 4; c++) o[c] = uint8_t((p[c] + q[c] + r[c] + s[c] + 2) / 4);
    }
  }
  return out;
}
