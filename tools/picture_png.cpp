// libpng's simplified reader: it turns every bit depth and colour type into 8-bit RGBA.
#include <png.h>

#include "tools/picture_decode.h"

// Reads in two stages: the first call fills in the dimensions, which are checked before any pixel
// memory is allocated, and the second decodes into the buffer.
PictureDecoding decode_png(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&image](const std::string& what) {
    std::string error = "is not a readable PNG picture: " + what;
    png_image_free(&image);
    return PictureDecoding{std::nullopt, error};
  };
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return fail(image.message);
  // Widened before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits.
  if (int64_t{image.width} * image.height > MAX_PICTURE_PIXELS)
    return fail(std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is more than this program takes");
  // Set after the first stage, which stores the file's own format here, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
    return fail(image.message);
  png_image_free(&image);
  return {std::move(picture), ""};
}
