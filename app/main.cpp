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
#include "app/training_file_notes.h"
#include "app/window_headless.h"
#include "classifier/version_text.h"
#include "io/program_name.h"
#include "io/printable_text.h"
#include "io/standard_output.h"
#ifdef CNN_HAVE_X11
#include "app/window_x11.h"
#endif

namespace {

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
    std::fprintf(stderr, "cnn-demo: %s\n", printable_text(error.what()).c_str());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr, "cnn-demo");
  const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), printable_text(parsed.error).c_str(),
                 usage_text(program).c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help || options.version) {
    std::fputs((options.help ? usage_text(program) : version_text(program)).c_str(), stdout);
    const std::string problem = standard_output_problem();
    if (problem.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
    return 1;
  }

  set_kernel_path(options.code_path);  // checked by the parser: it runs here
  static App app;  // one for the life of the process, as the window's state
  app.jobs = options.jobs;  // 0 is resolved by the schedule
  report_on_standard_error(app);
  // A training file the bank refuses is said alone, without a warning about training on it.
  if (!options.bank.empty()) {
    try {
      prepare_bank_option(app, options.bank);
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "cnn-demo: %s\n", printable_text(error.what()).c_str());
      return 1;
    }
  }
  warn_about_training_file(app.file, options.bank);
  const int status = run_screen(app, options);
  const std::string problem = standard_output_problem();
  if (!problem.empty()) {
    std::fprintf(stderr, "cnn-demo: %s\n", problem.c_str());
    return 1;
  }
  return app.failure.empty() ? status : 1;
}
