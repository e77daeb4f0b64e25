#include "io/read_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string reason_of(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

}  // namespace

// Streams the file in chunks, so pipes and files whose size the system does not report
// read as well as ordinary files.
std::vector<uint8_t> read_whole_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw std::runtime_error(path.string() + ": no such file");
  if (fs::is_directory(status))
    throw std::runtime_error(path.string() + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be opened: " + reason_of(errno));
  std::vector<uint8_t> bytes;
  const uintmax_t size = fs::file_size(path, error);
  if (!error) bytes.reserve(static_cast<std::size_t>(size));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  if (in.bad()) throw std::runtime_error(path.string() + ": read failed: " + reason_of(errno));
  return bytes;
}
