// Small training files made by the tests: every record's picture differs from its
// neighbours' in every pixel, so a shown picture tells which record it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Record k: coarse label k mod 20, fine position (k / 20) mod 5; pixel (x, y) has
// red 8x + 37k, green 8y + 71k, blue 4(x + y) + 113k, each mod 256.
std::vector<uint8_t> make_records(int32_t count);

// Writes `bytes` to `path`; false when the file cannot be written.
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
