#include "tools/convert.h"

#include <stdexcept>

#include "dataset/published_layout.h"
#include "dataset/record_checks.h"
#include "dataset/training_file.h"
#include "io/atomic_file.h"
#include "io/read_file.h"

namespace {

// Records converted at a time while streaming: a fixed buffer, whatever the input's size.
constexpr int64_t STREAM_RECORDS = 64;

}  // namespace

// Record r keeps every byte but byte 1, which becomes position_of_fine(byte 1). Each
// record's labels are checked, coarse first, before its byte changes; `published` is left
// as it was.
std::vector<uint8_t> converted_records(const std::vector<uint8_t>& published,
                                       const std::string& source) {
  const int64_t length = static_cast<int64_t>(published.size());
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
  const std::string source = in.string();
  InputFile input = open_input(in);
  if (input.size) check_whole_records(static_cast<int64_t>(*input.size), source);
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
    for (;;) {
      const std::size_t got = read_some(input, buffer.data(), buffer.size());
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
