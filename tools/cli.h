// The cnn-data command line: the commands convert, synth, info, sheet, train, classify and
// evaluate, and --help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

constexpr int EXIT_USAGE = 2;  // the command line itself was wrong

// Runs one command line (`args` without the program name), writing results to `out` and
// messages to `err`, which name the program `program` (the name it was run by). Returns the
// exit status: 0 done, 1 the data or a file failed, EXIT_USAGE a bad command line.
int run_cnn_data(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::string& program = "cnn-data");
