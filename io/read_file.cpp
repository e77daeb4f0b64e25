#include "io/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "io/file_errors.h"
#include "io/file_system.h"
#include "io/standard_stream.h"

namespace fs = std::filesystem;

namespace {

std::runtime_error out_of_memory(const fs::path& path, uint64_t bytes) {
  return std::runtime_error(input_name(path) + ": reading it needs " + std::to_string(bytes) +
                            " bytes of memory, more than the system gives");
}

}  // namespace

// resize, with a failure to get the memory as a message naming the file and the size.
void make_room(std::vector<uint8_t>& bytes, uint64_t size, const fs::path& path) {
  try {
    if (size > bytes.max_size()) throw std::bad_alloc();
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw out_of_memory(path, size);
  } catch (const std::length_error&) {
    throw out_of_memory(path, size);
  }
}

// The type is decided before the file is opened, and a regular file's size before it is read.
InputFile open_input(const fs::path& path, uint64_t limit) {
  std::error_code error;
  if (is_standard_stream(path)) {
    InputFile input;
    input.path = path;
    input.limit = limit;
    input.file.reset(open_standard_input(error));
    if (!input.file) throw std::runtime_error("standard input cannot be read: " + error.message());
    return input;
  }
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw std::runtime_error(path.string() + ": " + unreachable_reason(error));
  if (fs::is_directory(status))
    throw std::runtime_error(path.string() + ": is a folder, not a file");
  InputFile input;
  input.path = path;
  input.limit = limit;
  if (fs::is_regular_file(status)) {
    const uintmax_t size = fs::file_size(path, error);
    if (error) throw std::runtime_error(path.string() + ": its size is unknown: " + error.message());
    input.size = size;
  }
  errno = 0;
  input.file.reset(std::fopen(path.string().c_str(), "rb"));
  if (!input.file)
    throw std::runtime_error(path.string() + ": cannot be opened: " + reason_of(errno));
  return input;
}

std::size_t read_some(InputFile& input, uint8_t* bytes, std::size_t count) {
  errno = 0;
  const std::size_t got = std::fread(bytes, 1, count, input.file.get());
  if (got < count && std::ferror(input.file.get()))
    throw std::runtime_error(input_name(input.path) + ": read failed: " + reason_of(errno));
  input.consumed += got;
  if (!input.size && input.consumed > input.limit)
    throw std::runtime_error(input_name(input.path) + ": not a regular file, and longer than " +
                             std::to_string(input.limit) +
                             " bytes, the most read from a pipe or a device");
  return got;
}

InputFile open_regular_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    throw std::runtime_error(path.string() + ": is " + node_kind(status) + ", not a regular file");
  InputFile input = open_input(path);
  if (!input.size) throw std::runtime_error(path.string() + ": is not a regular file");
  return input;
}

// A regular file is read into memory taken once for its size, and no further: a file that
// grows meanwhile is read as it was when sized. Another input comes in blocks, each its own
// allocation, so memory follows what was read and no copy is made while it grows: one past
// the limit is found holding the limit, not twice it. The blocks are joined at the end, each
// freed once copied.
void read_rest(InputFile& input, std::vector<uint8_t>& bytes) {
  const fs::path& path = input.path;
  if (input.size) {
    const std::size_t held = bytes.size();
    make_room(bytes, std::max<uint64_t>(*input.size, held), path);
    bytes.resize(held + read_some(input, bytes.data() + held, bytes.size() - held));
    return;
  }
  const uint64_t limit = input.limit;
  const auto memory_short = [&path, limit] {
    return std::runtime_error(input_name(path) + ": not a regular file; reading it needs up to " +
                              std::to_string(limit) +
                              " bytes of memory, more than the system gives");
  };
  // Up to 64 MiB a block: above the allocator's largest threshold, so each one freed goes
  // back to the system at once.
  constexpr std::size_t FIRST_BLOCK = std::size_t{1} << 16, LAST_BLOCK = std::size_t{1} << 26;
  std::vector<std::vector<uint8_t>> blocks;
  std::size_t total = bytes.size();
  try {
    for (std::size_t block = FIRST_BLOCK;; block = std::min(2 * block, LAST_BLOCK)) {
      // Never more than one byte past the limit is asked for.
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<uint64_t>(block, limit + 1 - input.consumed));
      blocks.emplace_back(wanted);
      const std::size_t got = read_some(input, blocks.back().data(), wanted);
      blocks.back().resize(got);
      total += got;
      if (got < wanted) break;
    }
    bytes.reserve(total);
  } catch (const std::bad_alloc&) {
    throw memory_short();
  } catch (const std::length_error&) {
    throw memory_short();
  }
  for (std::vector<uint8_t>& block : blocks) {
    bytes.insert(bytes.end(), block.begin(), block.end());
    std::vector<uint8_t>().swap(block);
  }
}

std::vector<uint8_t> read_whole_file(const fs::path& path, uint64_t limit) {
  InputFile input = open_input(path, limit);
  std::vector<uint8_t> bytes;
  read_rest(input, bytes);
  return bytes;
}

FileStart read_file_start(const fs::path& path, uint64_t count) {
  return read_file_at(path, 0, count);
}

FileStart read_file_at(const fs::path& path, uint64_t offset, uint64_t count) {
  InputFile input = open_regular_file(path);
  FileStart piece;
  piece.size = *input.size;
  if (offset >= piece.size) return piece;
  if (offset != 0) {
    if (const std::error_code error = seek_file(input.file.get(), offset))
      throw std::runtime_error(path.string() + ": cannot seek to byte " + std::to_string(offset) +
                               ": " + error.message());
  }
  make_room(piece.bytes, std::min(piece.size - offset, count), path);
  piece.bytes.resize(read_some(input, piece.bytes.data(), piece.bytes.size()));
  return piece;
}

bool is_input_stream(const fs::path& path) {
  std::error_code error;
  return is_standard_stream(path) || fs::is_fifo(fs::status(path, error));
}

std::optional<fs::path> stream_named_twice(const std::vector<fs::path>& inputs) {
  const auto same = [](const fs::path& a, const fs::path& b) {
    if (is_standard_stream(a) || is_standard_stream(b))
      return is_standard_stream(a) ? is_standard_stream(b) || is_standard_input(b)
                                   : is_standard_input(a);
    return same_node(a, b);
  };
  std::vector<fs::path> streams;
  for (const fs::path& input : inputs) {
    if (!is_input_stream(input)) continue;
    for (const fs::path& earlier : streams)
      if (same(earlier, input)) return input;
    streams.push_back(input);
  }
  return std::nullopt;
}

FileStart read_stream_start(const fs::path& path, uint64_t count) {
  InputFile input = open_input(path, std::min(count, UNSIZED_INPUT_LIMIT));
  // Up to `count` bytes; with no count short of the limit, one past it is the error.
  const uint64_t end = count < UNSIZED_INPUT_LIMIT ? count : UNSIZED_INPUT_LIMIT + 1;
  FileStart start;
  uint8_t buffer[1 << 16];
  while (input.consumed < end) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, end - input.consumed));
    const std::size_t got = read_some(input, buffer, wanted);
    start.bytes.insert(start.bytes.end(), buffer, buffer + got);
    if (got < wanted) break;
  }
  start.size = start.bytes.size();
  return start;
}
