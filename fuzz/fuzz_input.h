// What the harnesses share: the input as lines (one argument each), a scratch folder of this
// process for the harnesses that need real files, and the failure a property check reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The input split at each newline: a command line, one argument a line.
inline std::vector<std::string> lines_of(const uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(data[k]));
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A folder of this process under the system's temporary folder, made on first use and left
// for the system to clear: libFuzzer may end the process at any point.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::random_device seed;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      std::filesystem::path candidate = base / ("cnn-fuzz-" + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate)) return candidate;
    }
  }();
  return folder;
}

inline std::filesystem::path write_scratch(const std::string& name, const uint8_t* data,
                                           std::size_t size) {
  const std::filesystem::path path = scratch_folder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

// A property the harness checks failed: a finding, reported as a crash with its reason.
[[noreturn]] inline void property_failed(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}
