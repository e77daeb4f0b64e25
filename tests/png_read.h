// PNG files read back for the tests through libpng, a decoder independent of the cairo
// encoder that wrote them.
#pragma once

#include <filesystem>

#include "draw/image.h"

// Any PNG, converted to 8-bit RGB. Throws std::runtime_error with libpng's message when
// the file is missing or no PNG.
Image read_png(const std::filesystem::path& path);
