// cnn-data info on any bytes as the training file: the counts and the report.
#include "fuzz_input.h"
#include "dataset/training_file.h"
#include "tools/info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const FileReport report = inspect_records(bytes);
  // The sum relies on each record being counted once: under one of the two out-of-range counts or
  // in one cell of per_class.
  int64_t counted = report.coarse_out_of_range + report.fine_out_of_range;
  for (const auto& row : report.per_class)
    for (int64_t count : row) counted += count;
  if (counted != report.records || report.records * RECORD_BYTES + report.trailing_bytes !=
                                       static_cast<int64_t>(size))
    property_failed("the counts do not add up to the records");
  const std::string text = format_report(report, "fuzz.bin");
  // The newline in front matters: "ready for training" is also the end of "not ready for
  // training", so without it the search would accept the opposite verdict.
  if (text.find(ready_for_training(report) ? "\nready for training\n" : "not ready for training") ==
      std::string::npos)
    property_failed("the verdict line disagrees with ready_for_training");
  return 0;
}
