/*
 * Assembles a program's version text line by line: its name and version, the code paths that run
 * here with the default first, then why any built path cannot run.
 */
#include "classifier/version_text.h"

#include <iterator>

#include "net/kernel_path.h"

std::string version_text(std::string_view program) {
  std::string text = std::string(program) + " " + CNN_VERSION + "\n";
  const KernelPath best = best_kernel_path();
  text += "code paths this processor runs: " + std::string(kernel_path_name(best)) + " (the default)";
  // The others fastest first: the order of the list, backwards.
  for (auto path = std::rbegin(KERNEL_PATHS); path != std::rend(KERNEL_PATHS); ++path)
    if (*path != best && kernel_path_runs(*path)) text += ", " + std::string(kernel_path_name(*path));
  text += "\n";
  // A path that is not built gets no line here, and one that runs was named above.
  for (const KernelPath path : KERNEL_PATHS)
    if (kernel_path_built(path) && !kernel_path_runs(path))
      text += std::string(kernel_path_name(path)) + ": " + kernel_path_problem(path) + "\n";
  const std::string elsewhere = paths_elsewhere();
  // Without the test, an empty result would leave a blank last line.
  if (!elsewhere.empty()) text += elsewhere + "\n";
  return text;
}
