// The words of the messages that refuse a file or report a failed file call, so every
// reader and writer says the same thing the same way.
#pragma once

#include <filesystem>
#include <string>

// The system's text for `error` (an errno value); "unknown error" for 0.
std::string reason_of(int error);

// What a node that exists and is not a regular file is: "a folder", "a character device",
// "a block device", "a FIFO", "a socket" or "a special file".
const char* node_kind(const std::filesystem::file_status& status);
