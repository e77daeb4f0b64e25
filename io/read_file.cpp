#include "io/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "io/file_errors.h"

namespace fs = std::filesystem;

namespace {

std::runtime_error out_of_memory(const fs::path& path, uint64_t bytes) {
  return std::runtime_error(path.string() + ": reading it needs " + std::to_string(bytes) +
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
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw std::runtime_error(path.string() + ": no such file");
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
    throw std::runtime_error(input.path.string() + ": read failed: " + reason_of(errno));
  input.consumed += got;
  if (!input.size && input.consumed > input.limit)
    throw std::runtime_error(input.path.string() + ": not a regular file, and longer than " +
                             std::to_string(input.limit) +
                             " bytes, the most read from a pipe or a device");
  return got;
}

// A regular file is read into memory taken once for its size, and no further: a file that
// grows meanwhile is read as it was when sized. Other inputs grow the buffer as they come.
std::vector<uint8_t> read_whole_file(const fs::path& path, uint64_t limit) {
  InputFile input = open_input(path, limit);
  std::vector<uint8_t> bytes;
  if (input.size) {
    make_room(bytes, *input.size, path);
    bytes.resize(read_some(input, bytes.data(), bytes.size()));
    return bytes;
  }
  constexpr std::size_t CHUNK = std::size_t{1} << 16;
  std::size_t filled = 0;
  for (;;) {
    if (bytes.size() - filled < CHUNK)  // doubling, up to one byte past the limit
      make_room(bytes, std::min<uint64_t>(std::max<uint64_t>(2 * bytes.size(), CHUNK), limit + 1),
                path);
    const std::size_t got = read_some(input, bytes.data() + filled, bytes.size() - filled);
    filled += got;
    if (filled < bytes.size()) break;
  }
  bytes.resize(filled);
  return bytes;
}
