/*
 * Asks the POSIX terminal calls; a failed ioctl gives 0 columns.
 */
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool is_terminal(int fd) { return isatty(fd) != 0; }

int terminal_columns(int fd) {
  struct winsize size {};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}
