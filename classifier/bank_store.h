// Bank files on disk: read and checked whole before anything is replaced, written through
// the atomic writer. Every failure is a std::runtime_error whose message names the file.
#pragma once

#include <filesystem>

#include "classifier/bank_file.h"

// The length and SHA-256 of a training file: a regular file, as anything else (a FIFO, a
// device) is refused by its type before it is opened.
TrainingIdentity identify_training_file(const std::filesystem::path& path);

SavedBank read_bank_file(const std::filesystem::path& path);

void write_bank_file(const std::filesystem::path& path, const SavedBank& saved);

// Fails unless `saved` was trained on a file with `training`'s length and SHA-256; the
// message names both files and what differs.
void check_trained_on(const SavedBank& saved, const std::filesystem::path& bank_path,
                      const TrainingIdentity& training, const std::filesystem::path& training_path);
