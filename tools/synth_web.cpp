// The synthetic training set made inside a web page, by the same generator as
// `cnn-data synth`, compiled to WebAssembly: web/demo.js calls web_synth and reads the file.
#include <emscripten.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tools/synth.h"

namespace {

std::string last_error;

}  // namespace

extern "C" {

// Writes `records` records from the seed (seed_high × 2^32 + seed_low) to `out` in the
// module's memory file system. Returns an empty text, or the reason it failed.
EMSCRIPTEN_KEEPALIVE const char* web_synth(const char* out, double records, uint32_t seed_high,
                                           uint32_t seed_low) {
  last_error.clear();
  try {
    // A count that is no whole number or out of range is refused as the command line would.
    const auto count = static_cast<int64_t>(records);
    if (static_cast<double>(count) != records)
      throw std::runtime_error("the record count must be a whole number");
    synth_file(out, count, (uint64_t{seed_high} << 32) | seed_low);
  } catch (const std::exception& error) {
    last_error = error.what();
  }
  return last_error.c_str();
}

}  // extern "C"
