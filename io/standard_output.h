// Whether everything written to standard output reached it: a full disk or a closed
// device shows only when the buffer is flushed, so a program asks once, before it exits.
#pragma once

#include <streambuf>
#include <string>

// Flushes stdout, then std::cout; empty when every write so far succeeded, else the reason.
std::string standard_output_problem();

// Flushes stdout after a write to it, keeping the reason of the first failure for
// standard_output_problem: by the time the program exits, errno says nothing of it.
void flush_standard_output();

// A stream buffer over stdout that keeps the reason of a failed write as flushes do, for a
// std::ostream a program writes its results to.
std::streambuf* standard_output_buffer();
