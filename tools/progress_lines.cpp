/*
 * Carries progress lines to a file or to standard output, depending on whether ProgressLines holds
 * an open file. Write errors are remembered rather than thrown, so the work goes on and
 * finish_progress_lines reports them at the end.
 */
#include "tools/progress_lines.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "classifier/training/progress.h"
#include "io/atomic_file.h"

void check_progress_lines(const std::filesystem::path& name,
                          const std::vector<std::filesystem::path>& inputs) {
  if (name.empty()) return;
  for (const std::filesystem::path& input : inputs)
    if (!input.empty()) check_not_input(input, name);
  check_output_file(name);
}

ProgressLines open_progress_lines(const std::filesystem::path& name,
                                  const std::vector<std::filesystem::path>& inputs) {
  ProgressLines lines;
  if (name.empty()) return lines;
  // Must come before fopen, whose "wb" mode would empty an input file of the same name.
  check_progress_lines(name, inputs);
  errno = 0;
  std::FILE* file = std::fopen(name.string().c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error(name.string() + ": cannot be written: " + std::strerror(errno));
  lines.name = name;
  lines.file.reset(file);
  return lines;
}

void write_progress_line(ProgressLines& lines, std::string_view line) {
  if (!lines.file) {
    print_progress(line);
    return;
  }
  // After a failure later lines are dropped, which also preserves the first errno.
  if (lines.failed) return;
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), lines.file.get()) != line.size() ||
      std::fflush(lines.file.get()) != 0) {
    lines.failed = true;
    lines.error = errno;
  }
}

void finish_progress_lines(ProgressLines& lines) {
  if (!lines.file) return;
  errno = 0;
  // Release gives up ownership, so the file is not closed a second time on destruction; a repeated
  // call finds no file and returns.
  const bool closed = std::fclose(lines.file.release()) == 0;
  const int close_error = errno;
  if (lines.failed || !closed)
    throw std::runtime_error(lines.name.string() + ": the progress lines could not all be written: " +
                             std::strerror(lines.failed ? lines.error : close_error));
}
