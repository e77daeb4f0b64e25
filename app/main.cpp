// cnn-demo away from Windows: the X11 window, or the headless screen with --headless.
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bank_option.h"
#include "app/handler.h"
#include "app/options.h"
#include "app/stderr_feedback.h"
#include "app/window_headless.h"
#include "dataset/training_file.h"
#ifdef CNN_HAVE_X11
#include "app/window_x11.h"
#endif

namespace {

// Training on a file it cannot use still runs, on nothing, so the reason is said up front.
void warn_when_training_file_unusable(const std::filesystem::path& file) {
  const std::string problem = training_file_problem(file);
  if (problem.empty()) return;
  if (problem == "does not exist") {
    std::fprintf(stderr,
                 "cnn-demo: no training file %s here: the networks will learn nothing. "
                 "Make one with \"cnn-data convert train.bin %s\" from the CIFAR-100 binary "
                 "training file, or \"cnn-data synth %s\"\n",
                 file.string().c_str(), file.string().c_str(), file.string().c_str());
    return;
  }
  std::fprintf(stderr, "cnn-demo: the training file %s %s: the networks will learn nothing\n",
               file.string().c_str(), problem.c_str());
}

// The window or the headless screen; a failure that ends the program (the training file's
// samples not fitting in memory, say) is one line on standard error and status 1.
int run_screen(App& app, const Options& options) {
  try {
    if (options.headless) return run_headless(app, options);
#ifdef CNN_HAVE_X11
    return run_x11(app);
#else
    std::fprintf(stderr, "cnn-demo: built without X11; run \"cnn-demo --headless\"\n");
    return 1;
#endif
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "cnn-demo: out of memory\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cnn-demo: %s\n", error.what());
  }
  return 1;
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

  set_kernel_path(options.code_path);  // checked by the parser: it runs here
  static App app;  // one for the life of the process, as the window's state
  app.jobs = options.jobs;  // 0 is resolved by the schedule
  report_on_standard_error(app);
  warn_when_training_file_unusable(app.file);
  if (!options.bank.empty()) {
    try {
      prepare_bank_option(app, options.bank);
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "cnn-demo: %s\n", error.what());
      return 1;
    }
  }
  const int status = run_screen(app, options);
  return app.failure.empty() ? status : 1;
}
