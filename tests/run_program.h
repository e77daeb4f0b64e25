// Runs a command line through the shell, as a user would, and collects what it printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data_files.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

struct Outcome {
  int status;  // the exit status; -1 when the program did not exit (a signal ended it)
  std::string out, err;
};

// The path in double quotes, for the shell.
inline std::string shell_quoted(const std::filesystem::path& path) {
  std::string text(1, '"');
  text.append(path.string()).push_back('"');
  return text;
}

// Runs `command` (already quoted for the shell), its output into files of `folder`.
inline Outcome run_command(const TempFolder& folder, const std::string& command) {
  const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
  const std::string line = "(" + command + ") > " + shell_quoted(out) + " 2> " + shell_quoted(err);
  const int raw = std::system(line.c_str());
#ifdef _WIN32
  const int status = raw;
#else
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  const std::vector<uint8_t> o = read_bytes(out), e = read_bytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return {status, std::string(o.begin(), o.end()), std::string(e.begin(), e.end())};
}
