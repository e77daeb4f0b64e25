/*
 * Decodes a PNG in two steps of libpng's simplified interface, header then pixels, and packs every
 * three bytes into one pixel of an Image.
 */
#include "png_read.h"

#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

Image read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0)
    throw std::runtime_error(path.string() + ": cannot read PNG: " + image.message);
  // The format comes before PNG_IMAGE_SIZE, which takes 3 bytes a pixel from it: 45 × 20 gives
  // 2700.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error(path.string() + ": cannot decode PNG: " + image.message);
  }
  Image picture = make_image(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  for (std::size_t k = 0; k < picture.pixels.size(); ++k)
    picture.pixels[k] = pixel_value({rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]});
  return picture;
}
