/*
 * Asks POSIX isatty, whose 0 also covers an invalid descriptor.
 */
#include "host/terminal.h"

#include <unistd.h>

bool is_terminal(int fd) { return isatty(fd) != 0; }
