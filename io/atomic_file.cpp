#include "io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Thrown by put_bytes; write_file_atomically turns it into a message naming the file.
struct WriteFailed {
  int error;
};

std::string reason_of(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// A name in the folder of `out` that no file has yet: ".NAME.XXXXXXXX.tmp".
fs::path free_temporary_name(const fs::path& out) {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(seed()));
    std::string file_name = out.filename().string();
    file_name.insert(0, 1, '.').append(".").append(suffix).append(".tmp");
    fs::path name = out.parent_path() / file_name;
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(name, ignored))) return name;
  }
  throw std::runtime_error(out.string() + ": no free temporary file name in its folder");
}

// The folder of `out` must exist already, as cp wants it: names the nearest part of the
// path that is a file instead of a folder, or the folder that is missing.
void check_folder_of(const fs::path& out) {
  const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  fs::path existing = folder;
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  if (!existing.empty() && !fs::is_directory(existing, error))
    throw std::runtime_error(out.string() + ": " + existing.string() + " is a file, not a folder");
  throw std::runtime_error(out.string() + ": its folder " + folder.string() + " does not exist");
}

}  // namespace

void check_not_input(const fs::path& in, const fs::path& out) {
  std::error_code error;
  if (fs::exists(out, error) && fs::equivalent(in, out, error))
    throw std::runtime_error(out.string() + ": is the input file; choose another output");
}

void check_output_file(const fs::path& out) {
  std::error_code error;
  if (fs::is_directory(out, error))
    throw std::runtime_error(out.string() + ": is a folder; give a file name");
  check_folder_of(out);
  const fs::path probe = free_temporary_name(out);
  std::FILE* file = std::fopen(probe.string().c_str(), "wb");
  if (!file)
    throw std::runtime_error(out.string() +
                             ": cannot create a file in its folder: " + reason_of(errno));
  std::fclose(file);
  fs::remove(probe, error);
}

void write_file_atomically(const fs::path& out, const std::function<void(std::FILE* file)>& write) {
  std::error_code error;
  if (fs::is_directory(out, error))
    throw std::runtime_error(out.string() + ": is a folder; give a file name");
  check_folder_of(out);

  const fs::path temporary = free_temporary_name(out);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (!file)
    throw std::runtime_error(out.string() +
                             ": cannot create a file in its folder: " + reason_of(errno));
  auto discard = [&temporary] {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  };
  try {
    write(file);
  } catch (const WriteFailed& failed) {
    std::fclose(file);
    discard();
    throw std::runtime_error(out.string() + ": write failed: " + reason_of(failed.error));
  } catch (...) {
    std::fclose(file);
    discard();
    throw;
  }
  errno = 0;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flush_error = errno;
  if (std::fclose(file) != 0 || !flushed) {
    const int close_error = flushed ? errno : flush_error;
    discard();
    throw std::runtime_error(out.string() + ": write failed: " + reason_of(close_error));
  }
  fs::rename(temporary, out, error);
  if (error) {
    discard();
    throw std::runtime_error(out.string() +
                             ": cannot put the new file in place: " + error.message());
  }
}

void put_bytes(std::FILE* file, const uint8_t* bytes, std::size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file) != count) throw WriteFailed{errno};
}
