/*
 * Turns an errno value, an error code or a file status into the wording that file messages are
 * built from.
 */
#include "io/file_errors.h"

#include <cstring>

namespace fs = std::filesystem;

std::string reason_of(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

std::string unreachable_reason(const std::error_code& error) {
  if (!error || error == std::errc::no_such_file_or_directory) return "no such file";
  return "cannot be reached: " + reason_of(error.value());
}

const char* node_kind(const fs::file_status& status) {
  // A regular file has no case here and would come out as "a special file", so rule it out first.
  if (fs::is_directory(status)) return "a folder";
  if (fs::is_character_file(status)) return "a character device";
  if (fs::is_block_file(status)) return "a block device";
  if (fs::is_fifo(status)) return "a FIFO";
  if (fs::is_socket(status)) return "a socket";
  return "a special file";
}
