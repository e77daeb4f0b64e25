// The cnn-demo command line, one argument a line, and the key names of --keys.
#include "app/options.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = lines_of(data, size);
  const ParsedOptions parsed = parse_options(args);
  if (parsed.error.empty()) {
    const Options& o = parsed.options;
    if (o.jobs < 0 || o.jobs > MAX_JOBS) property_failed("--jobs out of range accepted");
    if (!o.headless && (!o.keys.empty() || !o.screenshot.empty()))
      property_failed("--keys or --screenshot accepted without --headless");
  }
  for (const std::string& name : args) {
    Key key{};
    key_from_name(name, key);
  }
  return 0;
}
