// What a picture file's first bytes say before anything is decoded: whether it is a PNG or a
// JPEG, and the size its header declares, checked against what this program takes. Plain
// byte reading, so the page's module (which lets the browser decode) bounds a picture by the
// same rule as the native decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The most bytes a picture file may hold: 256 MiB. A PNG of MAX_PICTURE_PIXELS RGBA pixels
// stored without compression takes about as much; compressed ones take far less.
constexpr uint64_t MAX_PICTURE_FILE_BYTES = uint64_t{1} << 28;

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

// "is N bytes, more than the 268435456 a picture may hold" for a file over
// MAX_PICTURE_FILE_BYTES; "" otherwise.
std::string picture_bytes_problem(uint64_t bytes);

// A decoder's reason for refusing a PNG (`png`) or a JPEG, as the decoders give it:
// "is not a readable PNG picture: REASON".
std::string unreadable_picture(bool png, const std::string& reason);

// What classify says of a picture file of `file_bytes` bytes from its first bytes `head`
// alone, before any decoding: picture_bytes_problem, picture_type_problem, a header that
// declares no size, or picture_size_problem's reason as the decoder gives it; "" when the
// picture may be decoded.
std::string picture_header_problem(uint64_t file_bytes, std::span<const uint8_t> head);
