#include "io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "io/file_errors.h"
#include "io/file_system.h"
#include "io/interrupt_cleanup.h"
#include "io/standard_stream.h"

namespace fs = std::filesystem;

namespace {

// Thrown by put_bytes; write_file_atomically turns it into a message naming the file.
struct WriteFailed {
  int error;
};

// Standard output and a character device (/dev/null, a terminal) take the bytes as they come:
// there is no file to put in place, and nothing of an earlier output to keep.
bool written_in_place(const fs::path& out) {
  std::error_code error;
  return is_standard_stream(out) || fs::is_character_file(fs::status(out, error));
}

// Replacing a block device, a FIFO or a socket would take a node others rely on away and
// give nobody the file; a folder cannot be replaced at all.
void check_replaceable(const fs::path& out) {
  if (written_in_place(out)) return;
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

// A new file beside `out`, created exclusively under a hidden name of its own,
// ".XXXXXXXXXXXXXXXX.tmp", padded with '-' before ".tmp" to at least `length` characters.
Temporary create_temporary_beside(const fs::path& out, std::size_t length = 0) {
  const fs::path folder = fs::absolute(out).parent_path();
  std::random_device seed;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char start[32];
    std::snprintf(start, sizeof start, ".%08x%08x", static_cast<unsigned>(seed()),
                  static_cast<unsigned>(seed()));
    std::string name = start;
    if (length > name.size() + 4) name.append(length - name.size() - 4, '-');
    Temporary temporary{folder / (name + ".tmp")};
    temporary.file = create_new_file(temporary.path, error);
    if (temporary.file) return temporary;
    if (error != std::errc::file_exists) break;
  }
  throw std::runtime_error(out.string() + ": cannot create a file in its folder: " +
                           (error ? error.message() : "no free temporary name"));
}

// The temporary file must go; it is ours, made by create_temporary_beside.
void discard(const fs::path& temporary) {
  std::error_code ignored;
  fs::remove(temporary, ignored);
  disarm_interrupt_cleanup(temporary.c_str());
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
  // A folder behind one without search permission, a link loop or a name too long is there
  // for all the program can tell: say why it cannot be reached.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
    throw std::runtime_error(out.string() + ": its folder " + folder.string() + " " +
                             unreachable_reason(error));
  fs::path existing = folder;
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  if (!existing.empty() && !fs::is_directory(existing, error))
    throw std::runtime_error(out.string() + ": " + existing.string() + " is a file, not a folder");
  throw std::runtime_error(out.string() + ": its folder " + folder.string() + " does not exist");
}

}  // namespace

namespace {

// Whether the two names lead to the same place; when one of them does not exist yet (a bank
// still to be trained and saved), by their paths made whole.
fs::path place_of(const fs::path& path) {
  std::error_code error;
  return fs::weakly_canonical(fs::absolute(path, error), error);
}

bool same_place(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const bool both_exist = fs::exists(a, error) && fs::exists(b, error);
  return both_exist ? fs::equivalent(a, b, error) : place_of(a) == place_of(b);
}

// Whether `path` lies inside `folder`, by their paths made whole: a file written at `folder`
// would leave no folder there for `path`.
bool holds(const fs::path& folder, const fs::path& path) {
  std::string outer = place_of(folder).lexically_normal().generic_string();
  const std::string inner = place_of(path).lexically_normal().generic_string();
  if (!outer.empty() && outer.back() != '/') outer += '/';
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace

void check_not_input(const fs::path& in, const fs::path& out) {
  if (written_in_place(out) || is_standard_stream(in)) return;
  if (same_place(in, out))
    throw std::runtime_error(out.string() + ": is the input file; choose another output");
}

void check_distinct_outputs(const std::vector<std::pair<fs::path, std::string>>& outputs) {
  for (std::size_t a = 0; a < outputs.size(); ++a)
    for (std::size_t b = a + 1; b < outputs.size(); ++b) {
      const fs::path& out = outputs[b].first;
      if (outputs[a].first.empty() || out.empty() || written_in_place(out)) continue;
      if (same_place(outputs[a].first, out))
        throw std::runtime_error(out.string() + ": is both " + outputs[a].second + " and " +
                                 outputs[b].second + "; give each output its own name");
      for (const auto& [file, inside] : {std::pair{a, b}, std::pair{b, a}})
        if (holds(outputs[file].first, outputs[inside].first))
          throw std::runtime_error(outputs[file].first.string() + ": is both " +
                                   outputs[file].second + " and a folder of " +
                                   outputs[inside].second + " (" +
                                   outputs[inside].first.string() +
                                   "); give each output its own name");
    }
}

void check_output_file(const fs::path& out) {
  if (written_in_place(out)) return;
  check_replaceable(out);
  check_folder_of(out);
  std::error_code error;
  // As long as OUT's own name, so a name too long for the file system fails here, not at
  // the rename after the work.
  const Temporary probe = create_temporary_beside(out, out.filename().native().size());
  std::fclose(probe.file);
  fs::remove(probe.path, error);
}

namespace {

// Standard output is flushed, a device closed; either failure is the write's.
void write_in_place(const fs::path& out, const std::function<void(std::FILE* file)>& write) {
  const bool standard = is_standard_stream(out);
  errno = 0;
  std::FILE* file = standard ? stdout : std::fopen(out.string().c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error(out.string() + ": cannot be written: " + reason_of(errno));
  if (standard) binary_standard_output();
  std::string failure;
  try {
    write(file);
  } catch (const WriteFailed& failed) {
    failure = reason_of(failed.error);
  } catch (...) {
    if (!standard) std::fclose(file);
    throw;
  }
  errno = 0;
  if ((std::fflush(file) != 0 || std::ferror(file)) && failure.empty()) failure = reason_of(errno);
  errno = 0;
  if (!standard && std::fclose(file) != 0 && failure.empty()) failure = reason_of(errno);
  if (!failure.empty()) throw std::runtime_error(output_name(out) + ": write failed: " + failure);
}

}  // namespace

void stage_file(FileSet& set, const fs::path& out,
                const std::function<void(std::FILE* file)>& write) {
  if (written_in_place(out)) {
    write_in_place(out, write);
    return;
  }
  check_replaceable(out);
  check_folder_of(out);

  const Temporary temporary = create_temporary_beside(out);
  set.staged.push_back({out, temporary.path});
  const StagedFile& staged = set.staged.back();
  arm_interrupt_cleanup(staged.temporary.c_str());
  const auto give_up = [&set] {
    discard(set.staged.back().temporary);
    set.staged.pop_back();
  };
  try {
    write(temporary.file);
  } catch (const WriteFailed& failed) {
    std::fclose(temporary.file);
    give_up();
    throw std::runtime_error(out.string() + ": write failed: " + reason_of(failed.error));
  } catch (...) {
    std::fclose(temporary.file);
    give_up();
    throw;
  }
  const std::string failure = finish_writing(temporary.file);
  if (!failure.empty()) {
    give_up();
    throw std::runtime_error(out.string() + ": write failed: " + failure);
  }
}

// The renames with the signals held: a signal that comes meanwhile acts once they are done,
// when no temporary file is left to remove. Then each folder is pushed to the disk.
void commit_files(FileSet& set) {
  std::string failure;
  std::vector<std::pair<fs::path, fs::path>> done;  // an output and its folder
  hold_interrupts(true);
  while (!set.staged.empty()) {
    const StagedFile& staged = set.staged.front();
    if (const std::error_code replaced = replace_file(staged.temporary, staged.out)) {
      failure = staged.out.string() + ": cannot put the new file in place: " + replaced.message();
      break;
    }
    disarm_interrupt_cleanup(staged.temporary.c_str());
    done.emplace_back(staged.out, staged.temporary.parent_path());
    set.staged.pop_front();
  }
  hold_interrupts(false);
  if (!failure.empty()) throw std::runtime_error(failure);
  for (const auto& [out, folder] : done)
    if (const std::error_code synced = sync_folder(folder))
      throw std::runtime_error(out.string() +
                               ": written, but its folder could not be flushed to disk: " +
                               synced.message());
}

FileSet::~FileSet() {
  for (const StagedFile& staged : staged) discard(staged.temporary);
}

void write_file_atomically(const fs::path& out, const std::function<void(std::FILE* file)>& write) {
  FileSet set;
  stage_file(set, out, write);
  commit_files(set);
}

void put_bytes(std::FILE* file, const uint8_t* bytes, std::size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file) != count) throw WriteFailed{errno};
}
