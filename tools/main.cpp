/*
 * Passes the arguments after the program name to run_cnn_data, whose result becomes the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return run_cnn_data(args, std::cout, std::cerr);
}
