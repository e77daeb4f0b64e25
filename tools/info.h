// What a training file holds, so a user can check it before training on it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "dataset/training_file_warning.h"

struct FileReport {
  int64_t length = 0;
  int64_t records = 0;         // whole records
  int64_t trailing_bytes = 0;  // after the last whole record; the program ignores them
  std::array<std::array<int64_t, FINE_PER_COARSE>, COARSE_CLASSES> per_class{};  // [coarse][fine]
  int64_t coarse_out_of_range = 0;  // records with a coarse label over 19
  int64_t first_bad_coarse = -1;    // the first of them, or −1
  int64_t fine_out_of_range = 0;  // records of a valid coarse class, position over 4
  int64_t first_bad_fine = -1;
  int32_t largest_second_byte = -1;  // −1 without records
  LabelCounts counts;                // as the program counts them, for its "looks unconverted"
  std::string refusal;               // not_a_training_file's words for a picture or an archive
};

// Counts the records of `bytes`, the contents of a training file.
FileReport inspect_records(const std::vector<uint8_t>& bytes);

// The report as text: counts, per-class table, bad labels and a closing verdict.
std::string format_report(const FileReport& report, const std::string& name);

// Whether the program can train on the file as it is: records, every label in range, no
// trailing bytes, every coarse class present.
bool ready_for_training(const FileReport& report);
