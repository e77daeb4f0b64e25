/*
 * Reads the header first and the pixels second, then packs them into a new frame; on failure the
 * caller's frame stays as it was.
 */
#include "png_read.h"

#include <png.h>

#include <vector>

// Any PNG, converted by libpng to 8-bit RGB.
bool read_png(const std::filesystem::path& path, Frame& frame, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) {
    error = image.message;
    return false;
  }
  // Must precede PNG_IMAGE_SIZE, which computes the buffer size from the format: 3 bytes a pixel
  // here.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  frame = make_frame(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  for (std::size_t k = 0; k < frame.pixels.size(); ++k)
    frame.pixels[k] = uint32_t{rgb[3 * k]} << 16 | uint32_t{rgb[3 * k + 1]} << 8 | rgb[3 * k + 2];
  return true;
}
