// The training file: records of 3,074 bytes back to back, no header. Byte 0 is the coarse
// class, byte 1 the position 0..4 of the fine class within it, then the red, green and blue
// planes, each 32 rows of 32 bytes from the top left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "net/picture_shape.h"

inline const std::filesystem::path TRAINING_FILE = "data/train.bin";

constexpr int64_t PLANE_BYTES = int64_t{PICTURE_SIDE} * PICTURE_SIDE;
constexpr int64_t RED_OFFSET = 2;
constexpr int64_t GREEN_OFFSET = RED_OFFSET + PLANE_BYTES;
constexpr int64_t BLUE_OFFSET = GREEN_OFFSET + PLANE_BYTES;
constexpr int64_t RECORD_BYTES = RED_OFFSET + PICTURE_DEPTH * PLANE_BYTES;

struct TrainingFile {
  std::vector<uint8_t> bytes;  // length + 1 bytes; the last is 0
  int64_t length = 0;
};

// The whole file, or nothing when it is not a regular file (decided before any open, so a
// FIFO or a device never blocks), cannot be opened, or fewer bytes than its length can be
// read. Throws std::runtime_error naming the file and the size when the memory for it
// cannot be had.
std::optional<TrainingFile> read_training_file(const std::filesystem::path& path = TRAINING_FILE);

// Why training on `path` learns nothing, "" when it can be read and holds a whole record:
// "does not exist", "is a FIFO, not a regular file", "cannot be opened: REASON", "cannot be
// read: REASON", "is empty", or "holds N bytes, less than one 3074-byte record".
std::string training_file_problem(const std::filesystem::path& path = TRAINING_FILE);

// Whole records in the file: length / 3,074, rounded down.
int64_t record_count(const TrainingFile& file);

// The file's `length` bytes, without the zero after them.
std::span<const uint8_t> contents_of(const TrainingFile& file);
