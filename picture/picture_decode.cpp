#include "picture/picture_decode.h"

#include <algorithm>
#include <array>

#include "picture/jpeg_read.h"
#include "picture/png_read.h"

namespace {

constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<uint8_t, 3> JPEG_START = {0xFF, 0xD8, 0xFF};

bool starts_with(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

static_assert(PNG_SIGNATURE.size() == PICTURE_SIGNATURE_BYTES);

std::string picture_type_problem(std::span<const uint8_t> start) {
  if (start.empty()) return "is empty, not a picture";
  if (starts_with(start, PNG_SIGNATURE) || starts_with(start, JPEG_START)) return "";
  return "is neither a PNG nor a JPEG picture";
}

PictureDecoding decode_picture(std::span<const uint8_t> bytes) {
  if (std::string problem = picture_type_problem(bytes); !problem.empty())
    return {std::nullopt, std::move(problem)};
  if (starts_with(bytes, PNG_SIGNATURE)) return decode_png(bytes);
  return decode_jpeg(bytes);
}
