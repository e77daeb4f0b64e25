#include "tools/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include "tools/file_io.h"

// Two calls: the first asks for the size, the second encodes into a buffer of that size.
std::vector<uint8_t> png_of(const RgbImage& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  const png_int_32 stride = picture.width * 3;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, picture.rgb.data(), stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  png.resize(size);
  return png;
}

void write_png(const std::filesystem::path& out, const RgbImage& image) {
  const std::vector<uint8_t> png = png_of(image);
  write_file_atomically(out, [&png](std::FILE* file) { put_bytes(file, png.data(), png.size()); });
}
