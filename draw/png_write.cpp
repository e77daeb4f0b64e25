/*
 * Encodes a picture to PNG bytes in memory and hands them to the atomic file writer. write_png is
 * stage_png on a set of one file, committed at once.
 */
#include "draw/png_write.h"

#include <stdexcept>
#include <string>

#include "draw/image_drawing.h"
#include "io/atomic_file.h"

namespace {

// `closure` is encode_png's vector. Cairo hands over the PNG in pieces, so each is added at the
// end.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto& bytes = *static_cast<std::vector<uint8_t>*>(closure);
  bytes.insert(bytes.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Into memory first: the file writer's errors are exceptions, which may not cross cairo.
std::vector<uint8_t> encode_png(const Image& image) {
  const CairoSurface surface = image_surface(image);
  std::vector<uint8_t> bytes;
  const cairo_status_t status =
      cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("PNG encoding failed: ") + cairo_status_to_string(status));
  return bytes;
}

void stage_png(FileSet& set, const std::filesystem::path& out, const Image& image) {
  std::vector<uint8_t> png;
  try {
    // encode_png knows no file, so its error gets the path here.
    png = encode_png(image);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(out.string() + ": " + error.what());
  }
  // The lambda refers to the local `png`, so it must run before this function returns.
  stage_file(set, out, [&png](std::FILE* file) { put_bytes(file, png.data(), png.size()); });
}

void write_png(const std::filesystem::path& out, const Image& image) {
  FileSet set;
  stage_png(set, out, image);
  commit_files(set);
}
