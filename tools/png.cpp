/*
 * Encoding finishes in memory before the atomic write starts, so the file callback only has to
 * copy finished bytes.
 */
#include "tools/png.h"

#include "app/png_encode.h"
#include "io/atomic_file.h"

std::vector<uint8_t> png_of(const RgbImage& image) {
  return encode_png(image.width, image.height, image.rgb.data());
}

void write_png(const std::filesystem::path& out, const RgbImage& image) {
  const std::vector<uint8_t> png = png_of(image);
  write_file_atomically(out, [&png](std::FILE* file) { put_bytes(file, png.data(), png.size()); });
}
