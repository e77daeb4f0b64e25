// Writing an output file safely: every failure is a std::runtime_error whose message names
// the file and the reason, and a failed write leaves the destination as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

// Fails when `out` exists and is the same file as `in`.
void check_not_input(const std::filesystem::path& in, const std::filesystem::path& out);

// Fails unless `out` could be written now: not a folder, in a folder that exists and takes
// a new file (checked by making and removing one). For checking an output before long work rather than after it.
void check_output_file(const std::filesystem::path& out);

// Refuses `out` in a folder that does not exist, as cp does; lets `write` fill a new temporary file in that
// folder, and renames it over `out` once it is complete and closed. On any failure, the
// temporary file is removed and `out` is untouched.
void write_file_atomically(const std::filesystem::path& out,
                           const std::function<void(std::FILE* file)>& write);

// fwrite that throws when fewer than `count` bytes go out.
void put_bytes(std::FILE* file, const uint8_t* bytes, std::size_t count);
