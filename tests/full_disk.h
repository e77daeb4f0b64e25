// A program's answers when its standard output is a full disk.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

// Runs `program` with each of `calls` (its arguments, one call each) writing to /dev/full:
// each must end with status 1 and say why under `name`, never succeed silently.
inline void expect_full_disk_refused(const std::filesystem::path& program, const std::string& name,
                                     std::initializer_list<const char*> calls) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  for (const char* args : calls) {
    SCOPED_TRACE(args);
    const Outcome r = run_command(folder, shell_quoted(program) + " " + args + " > /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, name + ": cannot write to standard output: No space left on device\n");
  }
}
