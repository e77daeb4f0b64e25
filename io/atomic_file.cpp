#include "io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "io/file_errors.h"
#include "io/file_system.h"
#include "io/interrupt_cleanup.h"

namespace fs = std::filesystem;

namespace {

// Thrown by put_bytes; write_file_atomically turns it into a message naming the file.
struct WriteFailed {
  int error;
};

// Replacing a device, a FIFO or a socket would take a node others rely on away and give
// nobody the file; a folder cannot be replaced at all.
void check_replaceable(const fs::path& out) {
  std::error_code error;
  const fs::file_status status = fs::status(out, error);
  if (fs::is_directory(status))
    throw std::runtime_error(out.string() + ": is a folder; give a file name");
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw std::runtime_error(out.string() + ": is " + node_kind(status) +
                             ", not a file; give a file name");
}

struct Temporary {
  fs::path path;  // absolute, for the signal handler
  std::FILE* file = nullptr;
};

// A new file beside `out`, created exclusively under a fixed-length hidden name of its own,
// ".XXXXXXXXXXXXXXXX.tmp", so any name that fits OUT fits the temporary file too.
Temporary create_temporary_beside(const fs::path& out) {
  const fs::path folder = fs::absolute(out).parent_path();
  std::random_device seed;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".%08x%08x.tmp", static_cast<unsigned>(seed()),
                  static_cast<unsigned>(seed()));
    Temporary temporary{folder / name};
    temporary.file = create_new_file(temporary.path, error);
    if (temporary.file) return temporary;
    if (error != std::errc::file_exists) break;
  }
  throw std::runtime_error(out.string() + ": cannot create a file in its folder: " +
                           (error ? error.message() : "no free temporary name"));
}

// The temporary file must go; it is ours, made by create_temporary_beside.
void discard(const Temporary& temporary) {
  std::error_code ignored;
  fs::remove(temporary.path, ignored);
  disarm_interrupt_cleanup(temporary.path.c_str());
}

// Closes the stream after pushing its contents to the disk; the first failure, if any.
std::string finish_writing(std::FILE* file) {
  errno = 0;
  std::string failure;
  if (std::fflush(file) != 0 || std::ferror(file))
    failure = reason_of(errno);
  else if (const std::error_code error = sync_file(file))
    failure = error.message();
  errno = 0;
  if (std::fclose(file) != 0 && failure.empty()) failure = reason_of(errno);
  return failure;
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
  check_replaceable(out);
  check_folder_of(out);
  std::error_code error;
  const Temporary probe = create_temporary_beside(out);
  std::fclose(probe.file);
  fs::remove(probe.path, error);
}

void write_file_atomically(const fs::path& out, const std::function<void(std::FILE* file)>& write) {
  check_replaceable(out);
  check_folder_of(out);

  const Temporary temporary = create_temporary_beside(out);
  arm_interrupt_cleanup(temporary.path.c_str());
  try {
    write(temporary.file);
  } catch (const WriteFailed& failed) {
    std::fclose(temporary.file);
    discard(temporary);
    throw std::runtime_error(out.string() + ": write failed: " + reason_of(failed.error));
  } catch (...) {
    std::fclose(temporary.file);
    discard(temporary);
    throw;
  }
  const std::string failure = finish_writing(temporary.file);
  if (!failure.empty()) {
    discard(temporary);
    throw std::runtime_error(out.string() + ": write failed: " + failure);
  }
  if (const std::error_code replaced = replace_file(temporary.path, out)) {
    discard(temporary);
    throw std::runtime_error(out.string() + ": cannot put the new file in place: " +
                             replaced.message());
  }
  disarm_interrupt_cleanup(temporary.path.c_str());
  if (const std::error_code synced = sync_folder(temporary.path.parent_path()))
    throw std::runtime_error(out.string() +
                             ": written, but its folder could not be flushed to disk: " +
                             synced.message());
}

void put_bytes(std::FILE* file, const uint8_t* bytes, std::size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file) != count) throw WriteFailed{errno};
}
