#include "tools/convert.h"

#include <stdexcept>

#include "dataset/training_file.h"
#include "io/atomic_file.h"
#include "io/read_file.h"
#include "tools/mapping.h"

namespace {

std::string record_at(const std::string& source, int64_t record) {
  return source + ": record " + std::to_string(record) + " (at byte " +
         std::to_string(record * RECORD_BYTES) + "): ";
}

// A file whose second bytes are all 0..4 was most likely converted already.
bool looks_converted(const std::vector<uint8_t>& bytes) {
  for (std::size_t at = 1; at < bytes.size(); at += RECORD_BYTES)
    if (bytes[at] >= FINE_PER_COARSE) return false;
  return true;
}

}  // namespace

// Record r keeps every byte but byte 1, which becomes position_of_fine(byte 1). Each
// record's labels are checked, coarse first, before its byte changes; `published` is left
// as it was.
std::vector<uint8_t> converted_records(const std::vector<uint8_t>& published,
                                       const std::string& source) {
  const int64_t length = static_cast<int64_t>(published.size());
  if (length == 0) throw std::runtime_error(source + ": holds no record");
  if (length % RECORD_BYTES != 0)
    throw std::runtime_error(
        source + ": " + std::to_string(length) + " bytes is not a whole number of " +
        std::to_string(RECORD_BYTES) + "-byte records (" + std::to_string(length / RECORD_BYTES) +
        " records and " + std::to_string(length % RECORD_BYTES) + " bytes over)");
  std::vector<uint8_t> converted = published;
  for (int64_t r = 0; r < length / RECORD_BYTES; ++r) {
    uint8_t* record = converted.data() + r * RECORD_BYTES;
    const int32_t coarse = record[0];
    const int32_t fine = record[1];
    if (coarse >= COARSE_CLASSES)
      throw std::runtime_error(record_at(source, r) + "coarse label " + std::to_string(coarse) +
                               " is over " + std::to_string(COARSE_CLASSES - 1));
    if (fine >= PUBLISHED_FINE_LABELS)
      throw std::runtime_error(record_at(source, r) + "fine label " + std::to_string(fine) +
                               " is over " + std::to_string(PUBLISHED_FINE_LABELS - 1));
    if (coarse_of_fine(fine) != coarse)
      throw std::runtime_error(
          record_at(source, r) + "fine label " + std::to_string(fine) +
          " belongs to coarse class " + std::to_string(coarse_of_fine(fine)) + ", not " +
          std::to_string(coarse) +
          (looks_converted(published) ? " (every second byte is 0 to 4: already converted?)" : ""));
    record[1] = static_cast<uint8_t>(position_of_fine(fine));
  }
  return converted;
}

int64_t convert_file(const std::filesystem::path& in, const std::filesystem::path& out) {
  check_not_input(in, out);
  const std::vector<uint8_t> converted = converted_records(read_whole_file(in), in.string());
  write_file_atomically(
      out, [&converted](std::FILE* file) { put_bytes(file, converted.data(), converted.size()); });
  return static_cast<int64_t>(converted.size()) / RECORD_BYTES;
}
