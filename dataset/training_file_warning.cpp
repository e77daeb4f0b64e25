#include "dataset/training_file_warning.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "dataset/labels.h"
#include "dataset/training_file.h"
#include "io/counted.h"
#include "io/read_file.h"

namespace {

constexpr int64_t READ_RECORDS = 256;  // records read at a time

struct Signature {
  std::size_t offset;
  const char* bytes;
  std::size_t length;
  const char* format;
};

// Formats a training file is likely to be mistaken for: pictures, and the archives the
// published data set comes in.
constexpr std::array<Signature, 9> SIGNATURES = {{
    {0, "\x89PNG\r\n\x1a\n", 8, "a PNG picture"},
    {0, "\xff\xd8\xff", 3, "a JPEG picture"},
    {0, "GIF8", 4, "a GIF picture"},
    {0, "\x1f\x8b", 2, "a gzip archive (unpack it first)"},
    {0, "BZh", 3, "a bzip2 archive (unpack it first)"},
    {0, "\xfd" "7zXZ", 5, "an xz archive (unpack it first)"},
    {0, "PK\x03\x04", 4, "a zip archive (unpack it first)"},
    {257, "ustar", 5, "a tar archive (unpack it first)"},
    {0, "%PDF", 4, "a PDF document"},
}};

}  // namespace

void count_labels(std::span<const uint8_t> records, LabelCounts& counts) {
  const int64_t whole = static_cast<int64_t>(records.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < whole; ++r) {
    const int32_t coarse = records[r * RECORD_BYTES];
    const int32_t second = records[r * RECORD_BYTES + 1];
    if (coarse >= COARSE_CLASSES) {
      ++counts.coarse_over;
    } else if (second >= FINE_PER_COARSE) {
      ++counts.fine_over;
      if (second < PUBLISHED_FINE_LABELS) ++counts.published_looking;
    }
  }
  counts.records += whole;
  counts.bytes += static_cast<int64_t>(records.size());
}

// A first byte that is a coarse label never starts a known format, so a training file
// whose picture bytes happen to hold "ustar" at 257 is not taken for an archive.
std::string known_format_of(std::span<const uint8_t> head) {
  if (head.empty() || head[0] < COARSE_CLASSES) return "";
  for (const Signature& signature : SIGNATURES)
    if (head.size() >= signature.offset + signature.length &&
        std::memcmp(head.data() + signature.offset, signature.bytes, signature.length) == 0)
      return signature.format;
  return "";
}

std::string not_a_training_file(std::span<const uint8_t> head) {
  const std::string format = known_format_of(head);
  return format.empty() ? "" : "is " + format + ", not a training file";
}

bool looks_unconverted(const LabelCounts& counts) {
  return counts.published_looking * 2 > counts.records;
}

namespace {

// Where the page's visitor finds what the page takes, said after each of its warnings.
const std::string PAGE_CHOICE =
    "choose cifar-100-binary.tar.gz as downloaded from https://www.cs.toronto.edu/~kriz/cifar.html "
    "(the page reads and converts it), its train.bin or test.bin, or make the synthetic set";

// A known format's fix. The file itself is never named as an output: it may be a picture
// the user wants to keep.
std::string known_format_fix(const std::string& name, FileAdvice advice) {
  switch (advice) {
    case FileAdvice::Commands:
      return "A training file holds 3074-byte records: put " + name + " aside, then make one in "
             "its place with \"cnn-data convert train.bin " + name + "\" from the CIFAR-100 "
             "binary training file, or \"cnn-data synth " + name + "\"";
    case FileAdvice::Page:
      return "A picture is named under \"Name your own picture\" once the networks are trained; "
             "as a file of records, " + PAGE_CHOICE;
  }
  return "";
}

std::string unconverted_fix(const std::string& name, FileAdvice advice) {
  switch (advice) {
    case FileAdvice::Commands:
      return "Move it aside and convert it: \"mv " + name + " published.bin && cnn-data "
             "convert published.bin " + name + "\"";
    case FileAdvice::Page:
      return "Choose it again as it is, which converts it, or " + PAGE_CHOICE;
  }
  return "";
}

std::string out_of_range_fix(const std::string& name, FileAdvice advice) {
  switch (advice) {
    case FileAdvice::Commands:
      return "\"cnn-data info " + name + "\" lists them; a file of the published layout needs "
             "\"cnn-data convert\"";
    case FileAdvice::Page:
      return "For a file whose every record counts, " + PAGE_CHOICE;
  }
  return "";
}

// "a zip archive (unpack it first)": the page's visitor unpacks nothing, the page reads the
// archive the data comes in.
std::string format_for(const std::string& format, FileAdvice advice) {
  const std::size_t hint = format.find(" (");
  return advice == FileAdvice::Page && hint != std::string::npos ? format.substr(0, hint) : format;
}

}  // namespace

std::string training_file_warning(const std::string& name, std::span<const uint8_t> head,
                                  const LabelCounts& counts, FileAdvice advice) {
  const std::string format = known_format_of(head);
  if (!format.empty())
    return name + " is " + format_for(format, advice) + ", not a training file: the networks "
           "will learn nothing from it. " + known_format_fix(name, advice);
  const std::string of_records = " of " + std::to_string(counts.records) + " records";
  if (looks_unconverted(counts))
    return name + " looks unconverted: " + std::to_string(counts.published_looking) + of_records +
           " have a second byte from 5 to 99, a fine label of the published CIFAR-100 layout "
           "where the program reads its position 0 to 4 within the coarse class, so the fine "
           "networks will learn nothing. " + unconverted_fix(name, advice);
  const int64_t bad = counts.coarse_over + counts.fine_over;
  if (bad == 0) return "";
  return name + ": " + std::to_string(bad) + of_records + " have labels out of range (" +
         std::to_string(counts.coarse_over) + " a coarse label over 19, " +
         std::to_string(counts.fine_over) + " a fine position over 4): they train nothing. " +
         out_of_range_fix(name, advice);
}

namespace {

// The counts of the file at `path`, read a few records at a time, and its first piece;
// stops after a first piece of a known format. False when it cannot be read.
bool read_counts(const std::filesystem::path& path, std::vector<uint8_t>& head, LabelCounts& counts) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, error))) return false;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return false;
  std::vector<uint8_t> buffer(static_cast<std::size_t>(READ_RECORDS * RECORD_BYTES));
  for (bool first = true;; first = false) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    const std::span<const uint8_t> piece(buffer.data(), got);
    if (first) {
      head.assign(piece.begin(), piece.end());
      if (!known_format_of(piece).empty()) return true;
    }
    count_labels(piece, counts);
    if (got < buffer.size()) break;
  }
  return !std::ferror(file.get());
}

}  // namespace

std::string training_file_warning(const std::filesystem::path& path) {
  std::vector<uint8_t> head;
  LabelCounts counts;
  if (!read_counts(path, head, counts)) return "";
  return training_file_warning(path.string(), head, counts);
}

std::vector<std::string> training_file_warnings(const std::string& name,
                                                std::span<const uint8_t> head,
                                                const LabelCounts& counts, FileAdvice advice) {
  // A picture or an archive is said to be one; its length in records means nothing.
  if (!known_format_of(head).empty()) return {training_file_warning(name, head, {}, advice)};
  std::vector<std::string> warnings;
  if (counts.records == 0)
    warnings.push_back(name + " holds no record: " + counted(counts.bytes, "byte") +
                       ", less than one " + std::to_string(RECORD_BYTES) + "-byte record");
  else if (const int64_t over = counts.bytes % RECORD_BYTES; over != 0)
    warnings.push_back(name + ": " + counted(over, "byte") + " after the last whole record " +
                       (over == 1 ? "is" : "are") + " left out");
  const std::string warning = training_file_warning(name, {}, counts, advice);
  if (!warning.empty()) warnings.push_back(warning);
  return warnings;
}

std::vector<std::string> training_file_warnings(const std::string& name,
                                                std::span<const uint8_t> bytes, FileAdvice advice) {
  LabelCounts counts;
  count_labels(bytes, counts);
  return training_file_warnings(name, bytes, counts, advice);
}

std::vector<std::string> training_file_warnings_of(const std::filesystem::path& path,
                                                   const std::string& name, FileAdvice advice) {
  std::vector<uint8_t> head;
  LabelCounts counts;
  read_counts(path, head, counts);
  return training_file_warnings(name, head, counts, advice);
}
