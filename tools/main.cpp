#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "io/standard_output.h"
#include "tools/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = run_cnn_data(args, std::cout, std::cerr);
  const std::string problem = standard_output_problem();
  if (problem.empty()) return status;
  std::fprintf(stderr, "cnn-data: %s\n", problem.c_str());
  return status == 0 ? 1 : status;
}
