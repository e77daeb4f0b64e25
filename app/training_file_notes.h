// What is wrong with the training file, said on standard error before training: one that
// cannot be used (missing, empty, unreadable, not a regular file), and one that can be read
// but is a picture, looks unconverted or holds labels out of range. Training still runs.
#pragma once

#include <filesystem>

// Both kinds of warning for `file`; the second only when the networks will be trained, not
// loaded from an existing `bank` (empty: no bank).
void warn_about_training_file(const std::filesystem::path& file, const std::filesystem::path& bank);
