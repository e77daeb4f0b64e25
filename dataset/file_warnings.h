// What a file of records says before it is used: the warnings the page shows when a file is
// chosen (a minimal check of the records alone; cnn-data's info and evaluate say more).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// In this order, each at most once: no whole record; bytes after the last whole record;
// the first record with a coarse label over 19 or a fine position over 4, with the count
// of such records, and when fine positions over 4 are seen, that the file looks like the
// published CIFAR-100 layout, not yet converted. Empty when all is well.
std::vector<std::string> file_warnings(std::span<const uint8_t> bytes);
