#include "picture/picture_header.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<uint8_t, 3> JPEG_START = {0xFF, 0xD8, 0xFF};

bool starts_with(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

int64_t big_endian(std::span<const uint8_t> bytes, std::size_t at, std::size_t count) {
  int64_t value = 0;
  for (std::size_t k = 0; k < count; ++k) value = value << 8 | bytes[at + k];
  return value;
}

// The first chunk follows the signature: its length (4 bytes), "IHDR", width and height.
std::optional<PictureSize> png_size(std::span<const uint8_t> head) {
  constexpr std::array<uint8_t, 4> IHDR = {'I', 'H', 'D', 'R'};
  if (head.size() < 24 || !starts_with(head.subspan(12), IHDR)) return std::nullopt;
  return PictureSize{big_endian(head, 16, 4), big_endian(head, 20, 4)};
}

// Markers from the start of image on, each FF, its code and (but for the standalone ones)
// a two-byte length that counts itself; a frame header is FF C0..CF but for C4 (Huffman
// tables), C8 (reserved) and CC (arithmetic conditioning): length, precision, height, width.
std::optional<PictureSize> jpeg_size(std::span<const uint8_t> head) {
  std::size_t at = 2;
  while (at + 4 <= head.size()) {
    if (head[at] != 0xFF) return std::nullopt;
    const uint8_t code = head[at + 1];
    if (code == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
      at += 2;
      continue;
    }
    if (code == 0xDA || code == 0xD9) return std::nullopt;  // a scan, or the end, before any frame
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      if (at + 9 > head.size()) return std::nullopt;
      return PictureSize{big_endian(head, at + 7, 2), big_endian(head, at + 5, 2)};
    }
    at += 2 + static_cast<std::size_t>(big_endian(head, at + 2, 2));
  }
  return std::nullopt;
}

}  // namespace

static_assert(PNG_SIGNATURE.size() == PICTURE_SIGNATURE_BYTES);

std::string picture_type_problem(std::span<const uint8_t> start) {
  if (start.empty()) return "is empty, not a picture";
  if (starts_with(start, PNG_SIGNATURE) || starts_with(start, JPEG_START)) return "";
  return "is neither a PNG nor a JPEG picture";
}

bool is_png(std::span<const uint8_t> bytes) { return starts_with(bytes, PNG_SIGNATURE); }

std::optional<PictureSize> declared_picture_size(std::span<const uint8_t> head) {
  if (is_png(head)) return png_size(head);
  if (starts_with(head, JPEG_START)) return jpeg_size(head);
  return std::nullopt;
}

std::string picture_size_problem(PictureSize size) {
  // Divided, not multiplied: a PNG may declare sides up to 2^32 − 1.
  if (size.width <= 0 || size.height <= MAX_PICTURE_PIXELS / size.width) return "";
  return std::to_string(size.width) + " x " + std::to_string(size.height) +
         " pixels is more than this program takes";
}

void size_problem_text(PictureSize size, char* text, std::size_t capacity) {
  std::snprintf(text, capacity, "%s", picture_size_problem(size).c_str());
}

std::string picture_bytes_problem(uint64_t bytes) {
  if (bytes <= MAX_PICTURE_FILE_BYTES) return "";
  return "is " + std::to_string(bytes) + " bytes, more than the " +
         std::to_string(MAX_PICTURE_FILE_BYTES) + " a picture may hold";
}

std::string unreadable_picture(bool png, const std::string& reason) {
  return std::string(png ? "is not a readable PNG picture: " : "is not a readable JPEG picture: ") +
         reason;
}

// The type first, as classify reads the first bytes before it looks at the size.
std::string picture_header_problem(uint64_t file_bytes, std::span<const uint8_t> head) {
  if (std::string problem = picture_type_problem(head.first(std::min(head.size(), PICTURE_SIGNATURE_BYTES)));
      !problem.empty())
    return problem;
  if (std::string problem = picture_bytes_problem(file_bytes); !problem.empty()) return problem;
  const std::optional<PictureSize> size = declared_picture_size(head);
  if (!size || size->width == 0 || size->height == 0)
    return unreadable_picture(is_png(head), "its header declares no picture size");
  const std::string problem = picture_size_problem(*size);
  return problem.empty() ? "" : unreadable_picture(is_png(head), problem);
}
