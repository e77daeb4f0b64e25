// The platform's calls behind the safe writer: exclusive creation, flushing to the disk,
// replacing a file in one step, and removing temporary files when the process is
// interrupted. Defined once per platform (file_system_posix.cpp, file_system_win32.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

// A new file at `path` opened for writing, with mode 0666 less the umask. Fails, with
// `error` set, when anything exists at `path`; a symbolic link there is never followed.
std::FILE* create_new_file(const std::filesystem::path& path, std::error_code& error);

// Moves a stream open for reading to byte `offset`, 64 bits on every platform.
std::error_code seek_file(std::FILE* file, uint64_t offset);

// Pushes what the stream holds to the disk (after fflush).
std::error_code sync_file(std::FILE* file);

// Renames `from` over `to` in one step.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Pushes the folder's entries, such as a rename just made, to the disk.
std::error_code sync_folder(const std::filesystem::path& folder);

// Makes SIGINT, SIGTERM, SIGHUP and SIGXFSZ (Ctrl+C, Ctrl+Break and closing the console on Windows)
// remove every file armed in interrupt_cleanup.h before the process ends as the signal
// would end it. A signal that is ignored or handled elsewhere is left so.
void install_interrupt_cleanup();

// While held, the signals of install_interrupt_cleanup wait (in the calling thread) until
// released, so a few steps that must not be cut apart finish first. Nothing on Windows.
void hold_interrupts(bool hold);

// A stream of its own on the process's standard input, in binary mode; closing it leaves
// standard input open. Null, with `error` set, when it cannot be had.
std::FILE* open_standard_input(std::error_code& error);

// Whether `path` is the file or pipe the process's standard input is (a pipe as
// /dev/stdin): named beside "-", it is the same input twice.
bool is_standard_input(const std::filesystem::path& path);

// Whether `a` and `b` name one node of the file system, a FIFO included (which
// std::filesystem::equivalent does not compare).
bool same_node(const std::filesystem::path& a, const std::filesystem::path& b);

// Standard output in binary mode, for bytes written to it (no line-end translation).
void binary_standard_output();
