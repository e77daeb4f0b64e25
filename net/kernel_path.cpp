/*
 * Holds one process-wide choice of code path and answers whether a path is built, runs here, and
 * what it is called. kernel_path_problem decides for the others: kernel_path_runs tests whether
 * its text is empty, best_kernel_path asks through that, set_kernel_path throws the text and
 * parse_code_path returns it. parse_code_path only fills the caller's variable; the passes change
 * path when set_kernel_path is called. `active` is a plain variable, so a change must not overlap
 * passes running on other threads.
 */
#include "net/kernel_path.h"

#include <stdexcept>
#include <vector>

#include "host/cpu_features.h"

namespace {

// Chosen once, during static initialisation.
KernelPath active = best_kernel_path();

// "a, b or c": the names of the paths that are (or are not) in this build.
std::string path_names(bool built) {
  std::vector<const char*> names;
  for (const KernelPath path : KERNEL_PATHS)
    if (kernel_path_built(path) == built) names.push_back(kernel_path_name(path));
  // The separator goes before each name: three names give "a, b or c", two give "a or b", and one
  // stands alone.
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k)
    text += std::string(k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  return text;
}

}  // namespace

#if CNN_SIMD128_PATH && (defined(__x86_64__) || defined(__i386__))
// Built through SIMDe for x86: its files take SSSE3 and SSE4.1.
constexpr bool SIMD128_NEEDS_SSE41 = true;
#else
constexpr bool SIMD128_NEEDS_SSE41 = false;
#endif

KernelPath best_kernel_path() {
  if (CNN_AVX512_PATH && !CNN_AVX512_SIMDE && kernel_path_runs(KernelPath::Avx512))
    return KernelPath::Avx512;
  // Also the fallback from Avx512: that path needs AVX2 too, so a processor without AVX2 fails
  // both tests and goes on to Simd128.
  if (kernel_path_runs(KernelPath::Avx2)) return KernelPath::Avx2;
  return kernel_path_runs(KernelPath::Simd128) ? KernelPath::Simd128 : KernelPath::Portable;
}

bool kernel_path_built(KernelPath path) {
  switch (path) {
    case KernelPath::Reference:
    case KernelPath::Portable:
      return true;
    case KernelPath::Avx2:
      return CNN_AVX2_PATH;
    case KernelPath::Avx512:
      return CNN_AVX512_PATH;
    case KernelPath::Simd128:
      return CNN_SIMD128_PATH;
  }
  return false;
}

std::string built_path_names() { return path_names(true); }

std::string paths_elsewhere() {
  const std::string names = path_names(false);
  if (names.empty()) return "";
  // No path name contains a space, so a space can only come from a separator and means two or more
  // names, hence the plural.
  return names + (names.find(' ') == std::string::npos ? " is" : " are") + " in other builds";
}

bool kernel_path_runs(KernelPath path) { return kernel_path_problem(path).empty(); }

std::string kernel_path_problem(KernelPath path) {
  switch (path) {
    case KernelPath::Reference:
    case KernelPath::Portable:
      return "";
    case KernelPath::Avx2:
      if (!CNN_AVX2_PATH) return "this build has no avx2 code path";
      return cpu_has_avx2() ? "" : "this processor has no AVX2";
    case KernelPath::Avx512:
      // Its other passes are the AVX2 ones.
      if (!CNN_AVX512_PATH) return "this build has no avx512 code path";
      if (!cpu_has_avx2()) return "this processor has no AVX2";
      if (CNN_AVX512_SIMDE || cpu_has_avx512f()) return "";
      return "this processor has no AVX-512F, or the operating system does not save its registers";
    case KernelPath::Simd128:
      if (!CNN_SIMD128_PATH) return "this build has no simd128 code path";
      if (SIMD128_NEEDS_SSE41 && !cpu_has_ssse3_and_sse41())
        return "this processor has no SSSE3 and SSE4.1";
      return "";
  }
  return "no such code path";
}

KernelPath active_kernel_path() { return active; }

void set_kernel_path(KernelPath path) {
  const std::string problem = kernel_path_problem(path);
  // Thrown before the assignment, so a refused path leaves the current one active.
  if (!problem.empty()) throw std::invalid_argument(problem);
  active = path;
}

const char* kernel_path_name(KernelPath path) {
  switch (path) {
    case KernelPath::Reference:
      return "reference";
    case KernelPath::Portable:
      return "portable";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::Avx512:
      return "avx512";
    case KernelPath::Simd128:
      return "simd128";
  }
  return "unknown";
}

std::optional<KernelPath> kernel_path_named(std::string_view name) {
  // The match is exact and case-sensitive: "AVX2" finds nothing. The "unknown" that
  // kernel_path_name can return is no path's name either.
  for (const KernelPath path : KERNEL_PATHS)
    if (name == kernel_path_name(path)) return path;
  return std::nullopt;
}

std::string parse_code_path(const std::string& name, KernelPath& path) {
  const std::optional<KernelPath> named = kernel_path_named(name);
  // A known name without code in this build is answered like a misspelt one, with the lists. With
  // only the plain paths built, "avx2" gives "--code-path takes reference or portable, not 'avx2'
  // (simd128, avx2 or avx512 are in other builds)". A built path that the processor lacks support
  // for gets the reason below instead.
  if (!named || !kernel_path_built(*named)) {
    const std::string elsewhere = paths_elsewhere();
    return "--code-path takes " + built_path_names() + ", not '" + name + "'" +
           (elsewhere.empty() ? "" : " (" + elsewhere + ")");
  }
  const std::string problem = kernel_path_problem(*named);
  if (!problem.empty()) return "--code-path " + name + ": " + problem;
  path = *named;
  return "";
}
