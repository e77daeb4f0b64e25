#include "io/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

std::string standard_output_problem() {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return "";
  return "cannot write to standard output: " +
         std::string(!flushed && error != 0 ? std::strerror(error) : "a write failed");
}
