// The words of the messages that refuse a file or report a failed file call, so every
// reader and writer says the same thing the same way.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The system's text for `error` (an errno value); "unknown error" for 0.
std::string reason_of(int error);

// Why a path whose status could not be had names no file to read: "no such file" when
// nothing is there (or `error` is empty), else "cannot be reached: " and the system's
// reason (a folder without search permission, a symbolic link loop, a name too long, a
// file used as a folder).
std::string unreachable_reason(const std::error_code& error);

// What a node that exists and is not a regular file is: "a folder", "a character device",
// "a block device", "a FIFO", "a socket" or "a special file".
const char* node_kind(const std::filesystem::file_status& status);
