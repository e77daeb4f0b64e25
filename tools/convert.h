// Conversion of the published CIFAR-100 binary layout (coarse label 0..19, fine label 0..99,
// then the red, green and blue planes) to the layout the program reads, whose second byte
// is the fine label's position 0..4 within its coarse class.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The converted copy of `published`; throws std::runtime_error naming `source` and the first
// bad record when the length is not a whole, non-zero number of records or a label is out of
// range or outside its coarse class.
std::vector<uint8_t> converted_records(const std::vector<uint8_t>& published,
                                       const std::string& source);

// Converts file `in` into `out` a few records at a time, in memory independent of the
// input's size; `out` is replaced only once the whole result is written. Returns the
// number of records.
int64_t convert_file(const std::filesystem::path& in, const std::filesystem::path& out);
