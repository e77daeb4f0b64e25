#include "app/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

// Rows top first, each pixel red, green, blue; libpng reports errors by longjmp back here,
// so everything that needs freeing is made before setjmp.
bool write_png(std::FILE* file, const Frame& frame) {
  const std::size_t width = static_cast<std::size_t>(frame.width);
  std::vector<png_byte> rgb(width * static_cast<std::size_t>(frame.height) * 3);
  for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
    rgb[3 * k + 0] = static_cast<png_byte>(frame.pixels[k] >> 16);
    rgb[3 * k + 1] = static_cast<png_byte>(frame.pixels[k] >> 8);
    rgb[3 * k + 2] = static_cast<png_byte>(frame.pixels[k]);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &rgb[y * width * 3];

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file) == 0 && std::ferror(file) == 0;
}
