#include "tools/info.h"

#include <cstdio>

#include "dataset/labels.h"
#include "dataset/training_file.h"
#include "io/counted.h"

namespace {

std::string formatted(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::vector<int32_t> empty_coarse_classes(const FileReport& report) {
  std::vector<int32_t> empty;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) {
    int64_t total = 0;
    for (int64_t count : report.per_class[c]) total += count;
    if (total == 0) empty.push_back(c);
  }
  return empty;
}

// "records with a WHAT: N", then the first such record when there is one.
std::string bad_label_line(const char* what, int64_t count, int64_t first) {
  std::string line = formatted("records with a %s: %lld", what, static_cast<long long>(count));
  if (first >= 0) line += formatted(" (first: record %lld)", static_cast<long long>(first));
  return line + "\n";
}

// Why the program cannot train on the file as it is; none when it can.
std::vector<std::string> training_problems(const FileReport& report) {
  std::vector<std::string> problems;
  if (!report.refusal.empty()) return {report.refusal};  // its records mean nothing
  if (report.records == 0) problems.push_back("no whole record");
  if (report.trailing_bytes != 0) problems.push_back("trailing bytes");
  if (report.coarse_out_of_range + report.fine_out_of_range != 0)
    problems.push_back("labels out of range");
  const std::vector<int32_t> empty = empty_coarse_classes(report);
  if (report.records != 0 && !empty.empty()) {
    std::string list = "no picture of coarse class";
    for (int32_t c : empty) list.append(" ").append(std::to_string(c));
    problems.push_back(list);
  }
  return problems;
}

// The verdict line: "ready for training", or "not ready for training: " and every reason.
std::string verdict_line(const FileReport& report) {
  const std::vector<std::string> problems = training_problems(report);
  if (problems.empty()) return "ready for training\n";
  std::string line = "not ready for training: ";
  for (std::size_t k = 0; k < problems.size(); ++k)
    line.append(k == 0 ? "" : "; ").append(problems[k]);
  return line + "\n";
}

}  // namespace

// A record with coarse label over 19 counts only as a bad coarse label; one with a valid
// coarse label counts in per_class or, position over 4, as a bad fine label.
FileReport inspect_records(const std::vector<uint8_t>& bytes) {
  FileReport report;
  report.length = static_cast<int64_t>(bytes.size());
  report.records = report.length / RECORD_BYTES;
  report.trailing_bytes = report.length % RECORD_BYTES;
  count_labels(bytes, report.counts);
  report.refusal = not_a_training_file(bytes);
  for (int64_t r = 0; r < report.records; ++r) {
    const int32_t coarse = bytes[r * RECORD_BYTES];
    const int32_t fine = bytes[r * RECORD_BYTES + 1];
    report.largest_second_byte = std::max(report.largest_second_byte, fine);
    if (coarse >= COARSE_CLASSES) {
      if (report.coarse_out_of_range++ == 0) report.first_bad_coarse = r;
    } else if (fine >= FINE_PER_COARSE) {
      if (report.fine_out_of_range++ == 0) report.first_bad_fine = r;
    } else {
      ++report.per_class[coarse][fine];
    }
  }
  return report;
}

bool ready_for_training(const FileReport& report) { return training_problems(report).empty(); }

// Sizes, the 20 × 5 table with a total per coarse class, the bad labels, a hint when the
// second bytes look like published fine labels, and the verdict.
std::string format_report(const FileReport& report, const std::string& name) {
  std::string text = name + ": " + counted(report.length, "byte") + "\n";
  text += formatted("records: %lld of %lld bytes\n", static_cast<long long>(report.records),
                    static_cast<long long>(RECORD_BYTES));
  text += formatted("trailing bytes: %lld\n", static_cast<long long>(report.trailing_bytes));
  text += "pictures per class (coarse class, then fine positions 0 to 4):\n";
  text += "coarse   total  fine 0  fine 1  fine 2  fine 3  fine 4  name\n";
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) {
    int64_t total = 0;
    for (int64_t count : report.per_class[c]) total += count;
    text += formatted("%6d  %6lld", c, static_cast<long long>(total));
    for (int64_t count : report.per_class[c])
      text += formatted("  %6lld", static_cast<long long>(count));
    text.append("  ").append(coarse_name(c)).append("\n");
  }
  text +=
      bad_label_line("coarse label over 19", report.coarse_out_of_range, report.first_bad_coarse);
  text += bad_label_line("fine position over 4", report.fine_out_of_range, report.first_bad_fine);
  if (report.refusal.empty() && looks_unconverted(report.counts))
    text += "second bytes run up to " + std::to_string(report.largest_second_byte) +
            ": this looks like the published layout; run 'cnn-data convert' on it first\n";
  return text + verdict_line(report);
}
