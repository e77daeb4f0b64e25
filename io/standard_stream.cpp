/*
 * Takes only a path of exactly "-" for a standard stream, so "./-" still names a file called "-".
 */
#include "io/standard_stream.h"

bool is_standard_stream(const std::filesystem::path& path) {
  return path.native().size() == 1 && path.native()[0] == '-';
}

std::string input_name(const std::filesystem::path& path) {
  return is_standard_stream(path) ? "standard input" : path.string();
}

std::string output_name(const std::filesystem::path& path) {
  return is_standard_stream(path) ? "standard output" : path.string();
}
