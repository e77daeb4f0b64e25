/*
 * Builds the shared wording for errors about records, and rejects lengths that do not divide into
 * them.
 */
#include "dataset/record_checks.h"

#include <stdexcept>

#include "dataset/training_file.h"
#include "io/counted.h"

// Records count from 0: record 2 is at byte 6148.
std::string record_at(const std::string& name, int64_t record) {
  return name + ": record " + std::to_string(record) + " (at byte " +
         std::to_string(record * RECORD_BYTES) + "): ";
}

void check_whole_records(int64_t length, const std::string& name) {
  // Tested apart, because 0 leaves no remainder and would pass the next check.
  if (length == 0) throw std::runtime_error(name + ": holds no record");
  if (length % RECORD_BYTES != 0)
    throw std::runtime_error(
        name + ": " + counted(length, "byte") + " is not a whole number of " +
        std::to_string(RECORD_BYTES) + "-byte records (" + counted(length / RECORD_BYTES, "record") +
        " and " + counted(length % RECORD_BYTES, "byte") + " over)");
}
