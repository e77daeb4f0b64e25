#include "dataset/training_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "io/counted.h"
#include "io/file_errors.h"
#include "io/read_file.h"

namespace fs = std::filesystem;

namespace {

// What a node that is not a regular file is, as the training file's problem.
std::string not_regular(const fs::file_status& status) {
  if (fs::is_directory(status)) return "is a folder, not a file";
  return std::string("is ") + node_kind(status) + ", not a regular file";
}

}  // namespace

// The length is the file system's (64 bits on every platform), found before the open; the
// bytes come in one read of one-byte elements into a buffer of length + 1 whose last is 0.
std::optional<TrainingFile> read_training_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::status(path, error))) return std::nullopt;
  const uintmax_t length = fs::file_size(path, error);
  if (error) return std::nullopt;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return std::nullopt;

  TrainingFile result;
  result.length = static_cast<int64_t>(length);
  make_room(result.bytes, uint64_t{length} + 1, path);
  const std::size_t wanted = static_cast<std::size_t>(length);
  if (std::fread(result.bytes.data(), 1, wanted, file.get()) != wanted) return std::nullopt;
  return result;
}

// The type first, so a FIFO is never opened; then one record's worth is read, which finds
// what an open alone does not (a read error, a length of zero, a short file).
std::string training_file_problem(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status))
    return error && error != std::errc::no_such_file_or_directory ? unreachable_reason(error)
                                                                   : "does not exist";
  if (!fs::is_regular_file(status)) return not_regular(status);
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return "cannot be opened: " + reason_of(errno);
  uint8_t record[RECORD_BYTES];
  errno = 0;
  const std::size_t got = std::fread(record, 1, sizeof record, file.get());
  if (std::ferror(file.get())) return "cannot be read: " + reason_of(errno);
  if (got == 0) return "is empty";
  if (got < sizeof record)
    return "holds " + counted(static_cast<int64_t>(got), "byte") + ", less than one " +
           std::to_string(RECORD_BYTES) + "-byte record";
  return "";
}

int64_t record_count(const TrainingFile& file) { return file.length / RECORD_BYTES; }

std::span<const uint8_t> contents_of(const TrainingFile& file) {
  return {file.bytes.data(), static_cast<std::size_t>(file.length)};
}
