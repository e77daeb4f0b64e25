// The name a program's messages go by: the one the user ran it by.
#pragma once

#include <string>

// The last part of `argv0` (a path or a bare name), printable; `fallback` when there is
// none (argv[0] may be missing or empty).
std::string program_name(const char* argv0, const char* fallback);
