/*
 * Reads just the two label bytes of each whole record, never the picture. The length settles the
 * first warning; one pass over the records then gathers a count, the first offender and a flag,
 * and the texts are built after the loop, so a file with thousands of bad records still gives at
 * most three warnings.
 */
#include "dataset/file_warnings.h"

#include "dataset/training_file.h"

std::vector<std::string> file_warnings(std::span<const uint8_t> bytes) {
  std::vector<std::string> warnings;
  const int64_t length = static_cast<int64_t>(bytes.size());
  // Rounds down: 6,150 bytes are 2 records with 2 bytes over, and those 2 are not scanned.
  const int64_t records = length / RECORD_BYTES;
  if (records == 0)
    warnings.push_back("holds no record: " + std::to_string(length) + " bytes, less than one " +
                       std::to_string(RECORD_BYTES) + "-byte record");
  else if (length % RECORD_BYTES != 0)
    warnings.push_back(std::to_string(length % RECORD_BYTES) +
                       " bytes after the last whole record are left out");
  int64_t first_bad = -1, bad = 0;
  bool fine_over = false;
  for (int64_t r = 0; r < records; ++r) {
    const uint8_t* record = bytes.data() + r * RECORD_BYTES;
    const bool coarse_out = record[0] >= COARSE_CLASSES;
    const bool fine_out = record[1] >= FINE_PER_COARSE;
    if (!coarse_out && !fine_out) continue;
    if (first_bad == -1) first_bad = r;
    ++bad;
    // One such record is enough for the conversion hint, even if its coarse label is out of range
    // too.
    fine_over = fine_over || fine_out;
  }
  if (first_bad != -1) {
    const uint8_t* record = bytes.data() + first_bad * RECORD_BYTES;
    warnings.push_back("record " + std::to_string(first_bad) + " (from 0) has coarse label " +
                       std::to_string(record[0]) + " and fine position " +
                       std::to_string(record[1]) + "; " + std::to_string(bad) +
                       (bad == 1 ? " record has" : " records have") +
                       " labels out of range (coarse 0-19, fine 0-4)");
  }
  if (fine_over)
    warnings.push_back(
        "fine positions over 4 look like the published CIFAR-100 layout (fine labels 0-99): "
        "convert it first with 'cnn-data convert'");
  return warnings;
}
