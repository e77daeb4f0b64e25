#include "tools/convert.h"

#include <span>
#include <stdexcept>

#include "dataset/published_layout.h"
#include "dataset/record_checks.h"
#include "dataset/training_file.h"
#include "dataset/training_file_warning.h"
#include "io/atomic_file.h"
#include "io/read_file.h"
#include "io/standard_stream.h"

namespace {

// Records converted at a time while streaming: a fixed buffer, whatever the input's size.
constexpr int64_t STREAM_RECORDS = 64;

// Enough of a file's start for every format known_format_of names (a tar header's "ustar" at 257).
constexpr uint64_t FORMAT_HEAD_BYTES = 512;

}  // namespace

// Record r keeps every byte but byte 1, which becomes position_of_fine(byte 1). Each
// record's labels are checked, coarse first, before its byte changes; `published` is left
// as it was.
std::vector<uint8_t> converted_records(const std::vector<uint8_t>& published,
                                       const std::string& source) {
  const int64_t length = static_cast<int64_t>(published.size());
  if (const std::string refusal = not_a_training_file(published); !refusal.empty())
    throw std::runtime_error(source + ": " + refusal);
  check_whole_records(length, source);
  const int64_t records = length / RECORD_BYTES;
  std::vector<uint8_t> converted = published;
  const auto looks_converted = [&] { return second_bytes_small(published.data(), records); };
  for (int64_t r = 0; r < records; ++r)
    convert_record(converted.data() + r * RECORD_BYTES, r, source, looks_converted);
  return converted;
}

// As converted_records, a buffer of records at a time straight into the temporary output,
// so memory does not grow with the input. A regular file's length is checked before any
// record, another input's once it ends. For the hint, a regular file is read on to its end;
// an input without a size counts only what was read, since it may never end.
int64_t convert_file(const std::filesystem::path& in, const std::filesystem::path& out) {
  check_not_input(in, out);
  check_output_file(out);  // before the input: what a stream gave cannot be read again
  const std::string source = input_name(in);
  InputFile input = open_input(in);
  // A picture or an archive is said to be one, whatever its length; a regular file's first
  // bytes are looked at before anything is written, a stream's as they come.
  const auto check_format = [&source](std::span<const uint8_t> head) {
    if (const std::string refusal = not_a_training_file(head); !refusal.empty())
      throw std::runtime_error(source + ": " + refusal);
  };
  if (input.size) {
    check_format(read_file_start(in, FORMAT_HEAD_BYTES).bytes);
    check_whole_records(static_cast<int64_t>(*input.size), source);
  }
  int64_t records = 0;
  write_file_atomically(out, [&](std::FILE* file) {
    std::vector<uint8_t> buffer(STREAM_RECORDS * RECORD_BYTES);
    bool small_so_far = true;
    const auto looks_converted = [&] {
      for (std::size_t got = buffer.size(); input.size && small_so_far && got == buffer.size();) {
        got = read_some(input, buffer.data(), buffer.size());
        small_so_far = second_bytes_small(buffer.data(), static_cast<int64_t>(got) / RECORD_BYTES);
      }
      return small_so_far;
    };
    for (bool first = true;; first = false) {
      const std::size_t got = read_some(input, buffer.data(), buffer.size());
      if (first) check_format({buffer.data(), got});
      const int64_t whole = static_cast<int64_t>(got) / RECORD_BYTES;
      small_so_far = small_so_far && second_bytes_small(buffer.data(), whole);
      for (int64_t k = 0; k < whole; ++k)
        convert_record(buffer.data() + k * RECORD_BYTES, records + k, source, looks_converted);
      put_bytes(file, buffer.data(), static_cast<std::size_t>(whole * RECORD_BYTES));
      records += whole;
      if (got < buffer.size()) {
        check_whole_records(records * RECORD_BYTES + static_cast<int64_t>(got % RECORD_BYTES), source);
        return;
      }
    }
  });
  return records;
}
