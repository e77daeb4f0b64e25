// What a training file that can be read may still be wrong in: unconverted, a picture or an
// archive, labels out of range. Training on such a file runs its whole time and learns
// nothing useful, so the program and the page say so before it starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Counts gathered over a file's records, a piece at a time.
struct LabelCounts {
  int64_t records = 0;            // whole records seen
  int64_t bytes = 0;              // every byte seen, a last part short of a record too
  int64_t coarse_over = 0;        // coarse label over 19
  int64_t fine_over = 0;          // valid coarse label, second byte over 4
  int64_t published_looking = 0;  // of those, a second byte 5..99: a published fine label
};

// Adds the whole records of `records` (a multiple of 3,074 bytes but for a file's last part;
// a remainder counts only as bytes).
void count_labels(std::span<const uint8_t> records, LabelCounts& counts);

// The known format whose signature starts `head` (the file's first bytes): "a PNG picture",
// "a JPEG picture", "a gzip archive" and the like, or "" for none.
std::string known_format_of(std::span<const uint8_t> head);

// "is a PNG picture, not a training file" (and the like) when `head` starts a known format,
// else "": the one wording of every command that is given a picture or an archive for records.
std::string not_a_training_file(std::span<const uint8_t> head);

// Whether more than half the records have a second byte 5..99, a fine label of the published
// layout: the one rule for "looks unconverted", in the program, the page and cnn-data info.
bool looks_unconverted(const LabelCounts& counts);

// Whom a warning's fix is for: the command line's user (the commands that mend the file) or
// the page's visitor (what to choose in the page instead).
enum class FileAdvice { Commands, Page };

// One warning line without the program's name, "" when there is nothing to warn of:
// `name` is a known format, or looks unconverted, or has labels out of range; each names the
// record counts and the fix, `advice`'s kind of it.
std::string training_file_warning(const std::string& name, std::span<const uint8_t> head,
                                  const LabelCounts& counts,
                                  FileAdvice advice = FileAdvice::Commands);

// training_file_warning for the file at `path`, read a few records at a time; "" when it
// cannot be read (training_file_problem says why).
std::string training_file_warning(const std::filesystem::path& path);

// Everything to warn of in a file (the page's training and test files) from its first bytes
// and the counts of all of them, each at most once: a known format alone; otherwise no
// whole record, or bytes after the last whole record, then training_file_warning's line.
// Empty when all is well.
std::vector<std::string> training_file_warnings(const std::string& name,
                                                std::span<const uint8_t> head,
                                                const LabelCounts& counts,
                                                FileAdvice advice = FileAdvice::Commands);

// training_file_warnings for a file held whole.
std::vector<std::string> training_file_warnings(const std::string& name,
                                                std::span<const uint8_t> bytes,
                                                FileAdvice advice = FileAdvice::Commands);

// training_file_warnings for the file at `path`, named `name`, read a few records at a time;
// a file that cannot be read holds no record.
std::vector<std::string> training_file_warnings_of(const std::filesystem::path& path,
                                                   const std::string& name,
                                                   FileAdvice advice = FileAdvice::Commands);
