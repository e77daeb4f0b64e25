// The page's conversion of a file of the published layout, as cnn-data convert makes it
// (dataset/published_layout.h), a piece at a time: the page holds the file, and copies each
// piece in and out, so the module never holds a second whole copy. First every piece is
// counted, which decides the layout and the hint of a failure, then every piece converted.
#include <emscripten.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/published_layout.h"
#include "dataset/record_checks.h"
#include "dataset/training_file.h"
#include "dataset/training_file_warning.h"

namespace {

std::string source;  // the file's name, as the messages name it
std::vector<uint8_t> piece;
LabelCounts counts;
bool second_bytes_all_small = true;
std::string problem;

}  // namespace

extern "C" {

// Starts on the file `name`.
EMSCRIPTEN_KEEPALIVE void web_conversion_begin(const char* name) {
  source = name;
  counts = {};
  second_bytes_all_small = true;
}

// Before the first piece is converted: "", or why a file of `length` bytes cannot be
// (not a whole, non-zero number of records), as cnn-data convert says it.
EMSCRIPTEN_KEEPALIVE const char* web_conversion_check(double length) {
  problem.clear();
  try {
    check_whole_records(static_cast<int64_t>(length), source);
  } catch (const std::runtime_error& error) {
    problem = error.what();
  }
  return problem.c_str();
}

// Where the page copies a piece of `size` bytes, whole records but for the file's last
// piece, for the calls below.
EMSCRIPTEN_KEEPALIVE uint8_t* web_conversion_piece(int32_t size) {
  piece.resize(static_cast<std::size_t>(size));
  return piece.data();
}

// Counts the piece's labels.
EMSCRIPTEN_KEEPALIVE void web_count_piece() {
  count_labels(piece, counts);
  second_bytes_all_small = second_bytes_all_small &&
                           second_bytes_small(piece.data(), static_cast<int64_t>(piece.size()) / RECORD_BYTES);
}

// Once every piece is counted: whether the file looks unconverted, by the rule of the
// training file's warnings.
EMSCRIPTEN_KEEPALIVE bool web_looks_unconverted() { return looks_unconverted(counts); }

// Converts the piece in place, its first record being record `first` of the file; returns
// "", or the first bad record's message as cnn-data convert gives it.
EMSCRIPTEN_KEEPALIVE const char* web_convert_piece(double first) {
  problem.clear();
  try {
    const int64_t records = static_cast<int64_t>(piece.size()) / RECORD_BYTES;
    for (int64_t k = 0; k < records; ++k)
      convert_record(piece.data() + k * RECORD_BYTES, static_cast<int64_t>(first) + k, source,
                     [] { return second_bytes_all_small; });
  } catch (const std::runtime_error& error) {
    problem = error.what();
  }
  return problem.c_str();
}

// Lets the last piece go, once the file is converted.
EMSCRIPTEN_KEEPALIVE void web_conversion_end() { piece = {}; }

}  // extern "C"
