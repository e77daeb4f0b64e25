// PNG output of the data tools' pictures, through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/image.h"

// The picture as an 8-bit RGB PNG file's bytes.
std::vector<uint8_t> png_of(const RgbImage& image);

// Encodes the picture and writes it to `out`, which is replaced only once complete.
void write_png(const std::filesystem::path& out, const RgbImage& image);
