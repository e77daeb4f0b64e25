#include "dataset/training_file.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Opens in binary mode, finds the length by seeking to the end, and reads it in one read of
// one-byte elements into a buffer of length + 1 bytes whose last byte is 0.
std::optional<TrainingFile> read_training_file(const std::filesystem::path& path) {
  // Some systems open a folder and report a length for it that is no length at all.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return std::nullopt;
  // A length that cannot be found (a pipe, a position past what long holds) counts as a
  // file that cannot be fully read.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long length = std::ftell(file.get());
  if (length < 0) return std::nullopt;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;

  TrainingFile result;
  result.length = length;
  result.bytes.assign(static_cast<std::size_t>(length) + 1, 0);
  const std::size_t wanted = static_cast<std::size_t>(length);
  if (std::fread(result.bytes.data(), 1, wanted, file.get()) != wanted) return std::nullopt;
  return result;
}

int64_t record_count(const TrainingFile& file) { return file.length / RECORD_BYTES; }
