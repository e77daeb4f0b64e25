#include "app/png_encode.h"

#include <png.h>

#include <stdexcept>
#include <string>

// Two calls: the first asks for the size, the second encodes into a buffer of that size.
std::vector<uint8_t> encode_png(int32_t width, int32_t height, const uint8_t* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  const png_int_32 stride = width * 3;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb, stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb, stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  png.resize(size);
  return png;
}
