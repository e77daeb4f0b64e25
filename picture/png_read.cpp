// libpng's full reader with its expanding transformations: every bit depth and colour type
// becomes 8-bit RGBA, the samples taken as stored (no gamma or colour profile applied, as
// the training pictures are plain bytes). libpng reports fatal errors by longjmp, so the
// decoding frame holds no object with a destructor.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "picture/png_read.h"

namespace {

struct PngSource {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
  char message[200] = "";
};

void on_error(png_structp png, png_const_charp message) {
  PngSource& source = *static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source.message, sizeof source.message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, which libpng skips) leave a usable picture.
void on_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source.bytes.size() - source.at) png_error(png, "the file ends early");
  std::memcpy(out, source.bytes.data() + source.at, count);
  source.at += count;
}

// Fills `picture`, or leaves the reason in `source.message` and returns false.
bool decode_into(PngSource& source, RgbaPicture& picture, std::vector<png_bytep>& rows) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(source.message, sizeof source.message, "libpng cannot start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, read_from_memory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (int64_t{width} * height > MAX_PICTURE_PIXELS)
    png_error(png, "the picture has more pixels than this program takes");
  png_set_expand(png);     // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);   // 16 bits to 8, rounded
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha yet
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
    png_error(png, "unexpected row layout after conversion");
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.rgba.resize(std::size_t{width} * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.rgba.data() + std::size_t{y} * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PictureDecoding decode_png(std::span<const uint8_t> bytes) {
  PngSource source{bytes};
  RgbaPicture picture;
  std::vector<png_bytep> rows;
  if (!decode_into(source, picture, rows))
    return {std::nullopt, std::string("is not a readable PNG picture: ") + source.message};
  return {std::move(picture), ""};
}
