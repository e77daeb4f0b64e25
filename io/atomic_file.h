// Writing an output file safely: every failure is a std::runtime_error whose message names
// the file and the reason, and a failed or interrupted write leaves the destination as it
// was. Only regular files are ever replaced; nothing the writer did not create is deleted.
// "-" (standard output) and a character device (/dev/null) hold no file to keep or replace:
// they are written in place, as the bytes come, and pass every check below.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

// Fails when `out` is the same file as `in`, or names the place of an `in` not yet made.
void check_not_input(const std::filesystem::path& in, const std::filesystem::path& out);

// Fails when two of a command's outputs, each named by what it is ("the bank"), lead to the
// same place, where the second would replace the first, or one lies inside the other, which
// the file would leave no folder for. Empty paths are skipped.
void check_distinct_outputs(
    const std::vector<std::pair<std::filesystem::path, std::string>>& outputs);

// Fails unless `out` could be written now: not a folder, device, FIFO or socket, in a folder
// that exists and takes a new file with a name as long as its own (checked by making and
// removing one). For checking an output before long work rather than after it.
void check_output_file(const std::filesystem::path& out);

// Refuses an `out` that exists and is not a regular file, or whose folder does not exist (as
// cp does); lets `write` fill a new temporary file created exclusively in that folder (a
// hidden name of fixed length, never through a symbolic link), pushes it to the disk and
// renames it over `out`, then pushes the folder to the disk. On any failure, and on SIGINT,
// SIGTERM or SIGHUP meanwhile, the temporary file is removed and `out` is untouched.
void write_file_atomically(const std::filesystem::path& out,
                           const std::function<void(std::FILE* file)>& write);

// Outputs that belong together, written as one set: stage_file writes each to a temporary
// file beside it, checked as write_file_atomically checks; commit_files then renames them all
// into place with SIGINT, SIGTERM, SIGHUP and SIGXFSZ held back, so an interruption leaves
// every old file or every new one (a power cut in those few renames may still mix them). A
// set destroyed before its commit removes its temporary files.
struct StagedFile {
  std::filesystem::path out, temporary;  // `temporary` stays put while it is armed
};
struct FileSet {
  std::list<StagedFile> staged;  // a list: each temporary name keeps its address
  FileSet() = default;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();
};
void stage_file(FileSet& set, const std::filesystem::path& out,
                const std::function<void(std::FILE* file)>& write);
void commit_files(FileSet& set);

// fwrite that throws when fewer than `count` bytes go out.
void put_bytes(std::FILE* file, const uint8_t* bytes, std::size_t count);
