// Whether everything written to standard output reached it: a full disk or a closed
// device shows only when the buffer is flushed, so a program asks once, before it exits.
#pragma once

#include <string>

// Flushes std::cout and stdout; empty when every write so far succeeded, else the reason.
std::string standard_output_problem();
