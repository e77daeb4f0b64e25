/*
 * Checks the signature before choosing a decoder, so decode_jpeg receives only bytes that begin
 * like a JPEG.
 */
#include "picture/picture_decode.h"

#include "picture/jpeg_read.h"
#include "picture/png_read.h"

PictureDecoding decode_picture(std::span<const uint8_t> bytes) {
  if (std::string problem = picture_type_problem(bytes); !problem.empty())
    return {std::nullopt, std::move(problem)};
  if (is_png(bytes)) return decode_png(bytes);
  return decode_jpeg(bytes);
}
