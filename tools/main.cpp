/*
 * Hands the arguments to run_cnn_data and turns its status, together with any trouble on standard
 * output, into the exit code.
 */
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "io/program_name.h"
#include "io/standard_output.h"
#include "tools/cli.h"

int main(int argc, char** argv) {
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr, "cnn-data");
  // With argc 0 the minimum keeps the range empty instead of starting it past its end.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  std::ostream out(standard_output_buffer());
  const int status = run_cnn_data(args, out, std::cerr, program);
  const std::string problem = standard_output_problem();
  if (problem.empty()) return status;
  std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
  // A failed output turns success into 1 but never hides an earlier failure's status.
  return status == 0 ? 1 : status;
}
