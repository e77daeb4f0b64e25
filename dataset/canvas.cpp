#include "dataset/canvas.h"

// Sets all 4,096 bytes, the fourth byte of each pixel included, to 255.
void clear_canvas(Canvas& canvas) {
  for (uint8_t& byte : canvas.bytes) byte = 255;
}
