// PNG encoding through libpng's simplified interface, for the screenshots and the data
// tools' pictures alike.
#pragma once

#include <cstdint>
#include <vector>

// The bytes of an 8-bit RGB PNG of a width × height picture whose rows run from the top,
// 3 bytes a pixel (red, green, blue). Throws std::runtime_error when libpng fails.
std::vector<uint8_t> encode_png(int32_t width, int32_t height, const uint8_t* rgb);
