// Reading an input file whole. Every failure is a std::runtime_error whose message names
// the file and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The whole file.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& path);
