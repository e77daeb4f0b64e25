// Runs cnn-data's command line in the test's process and collects what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "tools/cli.h"

inline Outcome run_cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_cnn_data(args, out, err);
  return {status, out.str(), err.str()};
}
