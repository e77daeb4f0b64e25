// PNG output of pictures: encoded by cairo, written through the atomic file writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "draw/image.h"
#include "io/atomic_file.h"

// The bytes of an 8-bit RGB PNG of the picture. Throws std::runtime_error when cairo fails.
std::vector<uint8_t> encode_png(const Image& image);

// Encodes the picture and writes it to `out`, which is replaced only once complete; any
// failure is a std::runtime_error naming the file.
void write_png(const std::filesystem::path& out, const Image& image);

// As write_png, into a set of outputs put in place together by commit_files.
void stage_png(FileSet& set, const std::filesystem::path& out, const Image& image);
