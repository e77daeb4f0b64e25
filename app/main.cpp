// cnn-demo away from Windows: the X11 window, or the headless screen with --headless.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/bank_option.h"
#include "app/handler.h"
#include "app/headless.h"
#include "app/options.h"
#ifdef CNN_HAVE_X11
#include "app/x11_window.h"
#endif

namespace {

// --jobs 0 asks for one job per core.
int32_t resolve_jobs(int32_t jobs) {
  if (jobs != 0) return jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(cores);
}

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
  app.jobs = resolve_jobs(options.jobs);
  warn_when_no_training_file(app.file);
  if (!options.bank.empty()) {
    try {
      prepare_bank_option(app, options.bank);
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "cnn-demo: %s\n", error.what());
      return 1;
    }
  }
  if (options.headless) {
    const int status = run_headless(app, options);
    return app.failure.empty() ? status : 1;
  }
#ifdef CNN_HAVE_X11
  const int status = run_x11(app);
  return app.failure.empty() ? status : 1;
#else
  std::fprintf(stderr, "cnn-demo: built without X11; run \"cnn-demo --headless\"\n");
  return 1;
#endif
}
