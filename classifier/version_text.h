// What both programs print for --version: the project's version and the code paths.
#pragma once

#include <string>
#include <string_view>

// "PROGRAM VERSION", then the code paths this processor runs (the default first), each
// path this build has that the processor does not run with the reason, and the paths only
// other builds have; every line ends in a newline.
std::string version_text(std::string_view program);
