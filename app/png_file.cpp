/*
 * Repacks a frame into an RGB buffer and encodes the whole PNG in memory before writing, so a
 * failed encoding leaves the file untouched.
 */
#include "app/png_file.h"

#include <stdexcept>
#include <vector>

#include "app/png_encode.h"

// Each 0x00RRGGBB pixel becomes red, green, blue bytes, rows top first.
bool write_png(std::FILE* file, const Frame& frame) {
  std::vector<uint8_t> rgb(frame.pixels.size() * 3);
  for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
    // The casts keep only the low 8 bits: 0x00123456 gives 0x12, 0x34, 0x56.
    rgb[3 * k + 0] = static_cast<uint8_t>(frame.pixels[k] >> 16);
    rgb[3 * k + 1] = static_cast<uint8_t>(frame.pixels[k] >> 8);
    rgb[3 * k + 2] = static_cast<uint8_t>(frame.pixels[k]);
  }
  std::vector<uint8_t> png;
  try {
    png = encode_png(frame.width, frame.height, rgb.data());
  } catch (const std::runtime_error&) {
    return false;
  }
  return std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
}
