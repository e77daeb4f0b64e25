// Cairo over an Image's own pixels: what is drawn through the context lands in the image.
#pragma once

#include <cairo.h>

#include <memory>

#include "draw/image.h"

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

// A surface whose pixels are the image's. The image must outlive it and keep its size; a
// picture only read through it (a source) is not written. Throws std::runtime_error when
// cairo refuses the size.
CairoSurface image_surface(const Image& image);

// A cairo context drawing into an image for as long as it lives. Cairo sets the byte it
// does not use in each pixel it touches; the destructor clears it again, so the pixels are
// plain 0x00RRGGBB once the drawing is gone.
class ImageDrawing {
 public:
  explicit ImageDrawing(Image& image);
  ~ImageDrawing();
  ImageDrawing(const ImageDrawing&) = delete;
  ImageDrawing& operator=(const ImageDrawing&) = delete;

  cairo_t* get() const { return cr_; }

 private:
  Image& image_;
  cairo_t* cr_;
};

// A context drawing into `image`; every drawing is in the pixels once the context is gone.
inline ImageDrawing draw_into(Image& image) { return ImageDrawing(image); }
