// cnn-demo away from Windows: the X11 window, or the headless screen with --headless.
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "app/handler.h"
#include "app/headless.h"
#include "app/options.h"
#ifdef CNN_HAVE_X11
#include "app/x11_window.h"
#endif

namespace {

// Training on a missing file still runs, on nothing, so the reason is said up front.
void warn_when_no_training_file(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) return;
  std::fprintf(stderr,
               "cnn-demo: no training file %s here: the networks will learn nothing. "
               "Make one with \"cnn-data convert train.bin %s\" from the CIFAR-100 binary "
               "training file, or \"cnn-data synth %s\"\n",
               file.string().c_str(), file.string().c_str(), file.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "cnn-demo: %s\n%s", parsed.error.c_str(), usage_text());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }

  static App app;  // one for the life of the process, as the window's state
  app.jobs = options.jobs;  // 0 is resolved by the schedule
  warn_when_no_training_file(app.file);
  if (options.headless) return run_headless(app, options);
#ifdef CNN_HAVE_X11
  return run_x11(app);
#else
  std::fprintf(stderr, "cnn-demo: built without X11; run \"cnn-demo --headless\"\n");
  return 1;
#endif
}
