// Reading a picture from a file or a stream in bounded memory: its type is checked on its
// first bytes and its size capped before the rest is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io/read_file.h"
#include "picture/picture_header.h"

// The bytes of the picture `input` holds, for decode_picture. Fails, naming input.path,
// when its first bytes are neither a PNG's nor a JPEG's, or it holds more than
// MAX_PICTURE_FILE_BYTES: a regular file's size is known before the rest is read, a pipe
// or standard input is read no further than one byte past the cap.
std::vector<uint8_t> read_picture_bytes(InputFile& input);

// The same from a regular file; anything else is refused by its type before it is opened.
std::vector<uint8_t> read_picture_file(const std::filesystem::path& path);
