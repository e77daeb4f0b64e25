#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "io/file_system.h"
#include "io/interrupt_cleanup.h"

namespace {

std::error_code last_error() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

void delete_name(const wchar_t* name) { DeleteFileW(name); }

// Runs on its own thread when Ctrl+C, Ctrl+Break or closing the console ends the process;
// FALSE passes the event on to the default handler, which ends it.
BOOL WINAPI remove_on_console_event(DWORD) {
  remove_armed_files(delete_name);
  return FALSE;
}

}  // namespace

// FILE_FLAG_OPEN_REPARSE_POINT: a link at `path` is never followed; CREATE_NEW fails on it.
std::FILE* create_new_file(const std::filesystem::path& path, std::error_code& error) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
  if (!file) {
    error = std::make_error_code(std::errc::too_many_files_open);
    if (descriptor < 0)
      CloseHandle(handle);
    else
      _close(descriptor);
    DeleteFileW(path.c_str());
    return nullptr;
  }
  error.clear();
  return file;
}

std::error_code seek_file(std::FILE* file, uint64_t offset) {
  if (offset > uint64_t(INT64_MAX)) return std::make_error_code(std::errc::value_too_large);
  return _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0
             ? std::error_code()
             : std::error_code(errno, std::generic_category());
}

std::error_code sync_file(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return FlushFileBuffers(handle) ? std::error_code() : last_error();
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? std::error_code()
             : last_error();
}

// MOVEFILE_WRITE_THROUGH has already waited for the rename to reach the disk.
std::error_code sync_folder(const std::filesystem::path&) { return {}; }

void install_interrupt_cleanup() { SetConsoleCtrlHandler(remove_on_console_event, TRUE); }

// The console's events run the handler on a thread of their own: there is nothing to hold.
void hold_interrupts(bool) {}

std::FILE* open_standard_input(std::error_code& error) {
  const int descriptor = _dup(_fileno(stdin));
  std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "rb");
  if (file == nullptr) {
    error = std::error_code(errno, std::generic_category());
    if (descriptor >= 0) _close(descriptor);
    return nullptr;
  }
  _setmode(descriptor, _O_BINARY);
  return file;
}

// Windows has no /dev/stdin to name standard input by.
bool is_standard_input(const std::filesystem::path&) { return false; }

// Windows has no FIFO that a path names, so std::filesystem compares every node there is.
bool same_node(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

void binary_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }
