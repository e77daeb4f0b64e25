// The PNG and JPEG decoders on any bytes, then the scaling of what they decode into the
// canvas, as cnn-data classify does with a picture from outside.
#include "fuzz_input.h"
#include "picture/jpeg_read.h"
#include "picture/picture_decode.h"
#include "picture/picture_scale.h"
#include "picture/png_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const PictureDecoding& decoded : {decode_picture(bytes), decode_png(bytes), decode_jpeg(bytes)}) {
    if (decoded.picture.has_value() == !decoded.error.empty())
      property_failed("a picture and an error, or neither");
    if (!decoded.picture) continue;
    const RgbaPicture& picture = *decoded.picture;
    const int64_t pixels = int64_t{picture.width} * picture.height;
    if (picture.width <= 0 || picture.height <= 0 || pixels > MAX_PICTURE_PIXELS ||
        picture.rgba.size() != static_cast<std::size_t>(pixels * 4))
      property_failed("a picture whose size and pixels disagree");
    Canvas canvas{};
    picture_to_canvas(picture, canvas);
  }
  return 0;
}
