/*
 * Answers from the C runtime and the console.
 */
#include "host/terminal.h"

#include <io.h>
#include <windows.h>

bool is_terminal(int fd) { return _isatty(fd) != 0; }

int terminal_columns(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  // Both edges are inclusive: 0 to 79 is 80 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}
