// What a picture file's first bytes say before anything is decoded: whether it is a PNG or a
// JPEG, and the size its header declares, checked against what this program takes. Plain
// byte reading, so the page's module (which lets the browser decode) bounds a picture by the
// same rule as the native decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Decoded pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 26;

// The first bytes that tell a PNG from a JPEG: the PNG signature's length.
constexpr std::size_t PICTURE_SIGNATURE_BYTES = 8;

// What is wrong with a file that starts with `start` (its first PICTURE_SIGNATURE_BYTES,
// fewer when it is shorter): "is empty, not a picture" or "is neither a PNG nor a JPEG
// picture"; "" for a PNG or a JPEG.
std::string picture_type_problem(std::span<const uint8_t> start);

// Whether `bytes` starts with the PNG signature.
bool is_png(std::span<const uint8_t> bytes);

struct PictureSize {
  int64_t width = 0, height = 0;
};

// The size a PNG's header (IHDR) or a JPEG's frame header (the first SOFn marker before
// the first scan) declares, from the file's first bytes; nothing when `head` holds no such
// header.
std::optional<PictureSize> declared_picture_size(std::span<const uint8_t> head);

// "W x H pixels is more than this program takes" when `size` exceeds MAX_PICTURE_PIXELS;
// "" otherwise.
std::string picture_size_problem(PictureSize size);

// picture_size_problem into `text` (cut to `capacity` bytes with its terminating zero), for
// decoders that leave by a long jump, which no std::string may be alive across.
void size_problem_text(PictureSize size, char* text, std::size_t capacity);
