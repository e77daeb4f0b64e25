#include "draw/image_drawing.h"

#include <stdexcept>
#include <string>

// RGB24 rows are whole 32-bit pixels, so cairo's stride is 4 × width, the Image's own.
CairoSurface image_surface(const Image& image) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width);
  if (stride != 4 * image.width || image.height <= 0 || image.width <= 0)
    throw std::runtime_error("cannot draw a picture of " + std::to_string(image.width) + " × " +
                             std::to_string(image.height) + " pixels");
  // Cairo takes non-const pixels; a source surface is only read.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data()));
  CairoSurface surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, image.width,
                                                           image.height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cairo: ") +
                             cairo_status_to_string(cairo_surface_status(surface.get())));
  return surface;
}

// The context holds its own reference to the surface, which goes with it.
ImageDrawing::ImageDrawing(Image& image) : image_(image) {
  const CairoSurface surface = image_surface(image);
  cr_ = cairo_create(surface.get());
}

ImageDrawing::~ImageDrawing() {
  cairo_surface_flush(cairo_get_target(cr_));
  cairo_destroy(cr_);
  for (uint32_t& pixel : image_.pixels) pixel &= 0x00FFFFFFu;
}
