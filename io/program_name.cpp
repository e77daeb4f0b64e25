/*
 * Cuts argv0 down to its file name; a path ending in a separator has none, giving `fallback`.
 */
#include "io/program_name.h"

#include <filesystem>

#include "io/printable_text.h"

std::string program_name(const char* argv0, const char* fallback) {
  if (argv0 == nullptr) return fallback;
  const std::string name = std::filesystem::path(argv0).filename().string();
  return name.empty() ? fallback : printable_text(name);
}
