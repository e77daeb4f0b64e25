/*
 * Converts a record in place, changing byte 1 alone. The checks run from coarse range to fine
 * range to agreement of the two, so the table search gets only labels 0..99. The callback is asked
 * only once a mismatch is found.
 */
#include "dataset/published_layout.h"

#include <stdexcept>

#include "dataset/labels.h"
#include "dataset/record_checks.h"
#include "dataset/training_file.h"

// True for zero records.
bool second_bytes_small(const uint8_t* bytes, int64_t records) {
  for (int64_t r = 0; r < records; ++r)
    if (bytes[r * RECORD_BYTES + 1] >= FINE_PER_COARSE) return false;
  return true;
}

void convert_record(uint8_t* record, int64_t r, const std::string& source,
                    const std::function<bool()>& looks_converted) {
  const int32_t coarse = record[0];
  const int32_t fine = record[1];
  if (coarse >= COARSE_CLASSES)
    throw std::runtime_error(record_at(source, r) + "coarse label " + std::to_string(coarse) +
                             " is over " + std::to_string(COARSE_CLASSES - 1));
  if (fine >= PUBLISHED_FINE_LABELS)
    throw std::runtime_error(record_at(source, r) + "fine label " + std::to_string(fine) +
                             " is over " + std::to_string(PUBLISHED_FINE_LABELS - 1));
  // Catches most second conversions: labels (0, 72) become (0, 3), and fine label 3 belongs to
  // class 8, not 0.
  if (coarse_of_fine(fine) != coarse)
    throw std::runtime_error(
        record_at(source, r) + "fine label " + std::to_string(fine) + " belongs to coarse class " +
        std::to_string(coarse_of_fine(fine)) + ", not " + std::to_string(coarse) +
        (looks_converted() ? " (every second byte is 0 to 4: already converted?)" : ""));
  // Written after all checks, so a rejected record keeps its bytes.
  record[1] = static_cast<uint8_t>(position_of_fine(fine));
}
