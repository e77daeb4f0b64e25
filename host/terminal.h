// Whether an output goes to a terminal, for displays that redraw a line in place.
#pragma once

// File descriptor 1 is standard output, 2 standard error.
bool is_terminal(int fd);

// The width in columns of the terminal behind `fd`, or 0 when it is none or does not say.
int terminal_columns(int fd);
