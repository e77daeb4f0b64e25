// "-" on a command line: standard input where a file is read, standard output where one is
// written, as Unix tools take it.
#pragma once

#include <filesystem>
#include <string>

bool is_standard_stream(const std::filesystem::path& path);

// How messages name an input or an output: "standard input" or "standard output" for "-",
// else the path.
std::string input_name(const std::filesystem::path& path);
std::string output_name(const std::filesystem::path& path);
