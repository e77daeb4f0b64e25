/*
 * Asks the C runtime's _isatty, which accepts any character device.
 */
#include "host/terminal.h"

#include <io.h>

bool is_terminal(int fd) { return _isatty(fd) != 0; }
