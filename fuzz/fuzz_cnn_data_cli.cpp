// The cnn-data command line, one argument a line, run in an empty scratch folder. Inputs
// that could reach outside it (a '/' or '\', standard input as "-" or "-:N", which would
// wait on the fuzzer's own) or make long work (synth of more than 64 records) are passed
// over; the other commands find no data file there and fail early.
#include <charconv>
#include <sstream>

#include "fuzz_input.h"
#include "tools/cli.h"

namespace {

bool stays_small(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a.find_first_of("/\\") != std::string::npos || a == "-" || a.rfind("-:", 0) == 0)
      return false;
  if (args.empty() || args[0] != "synth") return true;
  for (std::size_t k = 1; k + 1 < args.size(); ++k) {
    if (args[k] != "--records") continue;
    int64_t records = 0;
    const auto [end, error] =
        std::from_chars(args[k + 1].data(), args[k + 1].data() + args[k + 1].size(), records);
    return error == std::errc() && records <= 64;
  }
  return false;  // the default is 10,000 records
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::current_path(scratch_folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = lines_of(data, size);
  if (!stays_small(args)) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_folder()))
    std::filesystem::remove_all(entry.path());
  std::ostringstream out, err;
  const int status = run_cnn_data(args, out, err);
  if (status < 0 || status > 2) property_failed("an exit status other than 0, 1 or 2");
  if (status != 0 && err.str().rfind("cnn-data: ", 0) != 0)
    property_failed("a failure without its one-line message");
  return 0;
}
