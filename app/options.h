// The command line of cnn-demo. The Windows program takes --jobs and --bank only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message.h"
#include "classifier/training/parallel_schedule.h"
#include "net/kernel_path.h"

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::vector<Key> keys;               // pressed in this order after training, headless only
  std::filesystem::path screenshot;    // empty: none
  int32_t jobs = 1;                    // 0: one per core
  KernelPath code_path = best_kernel_path();  // the layer passes' implementation
  std::filesystem::path bank;          // empty: train as always, save nothing
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is valid
};

// `args` without the program name. An unknown option, a missing or bad value, an unknown
// key name, a code path that does not run here, or --keys / --screenshot without
// --headless gives an error.
ParsedOptions parse_options(const std::vector<std::string>& args);

// Tab, Enter (or Return), Space; Escape, Other, or one letter or digit for another key;
// any case. False for any other name.
bool key_from_name(const std::string& name, Key& key);

// The usage text, ending in a newline; `program` is the name the program was run by.
std::string usage_text(const std::string& program = "cnn-demo");

// The Windows program's usage: it takes --jobs and --bank alone.
const char* windows_usage_text();
