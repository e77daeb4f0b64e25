#include "net/kernel_path.h"

#include <iterator>
#include <stdexcept>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

bool cpu_has_avx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // Also checks that the operating system saves the 256-bit registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  int info[4];
  __cpuid(info, 0);
  if (info[0] < 7) return false;
  __cpuid(info, 1);
  const bool osxsave = (info[2] & (1 << 27)) != 0;
  const bool avx = (info[2] & (1 << 28)) != 0;
  if (!osxsave || !avx) return false;
  if ((_xgetbv(0) & 0x6) != 0x6) return false;  // XMM and YMM state enabled by the OS
  __cpuidex(info, 7, 0);
  return (info[1] & (1 << 5)) != 0;
#else
  return false;
#endif
}

// Chosen once, during static initialisation.
KernelPath active = best_kernel_path();

constexpr KernelPath ALL_PATHS[] = {KernelPath::Reference, KernelPath::Portable, KernelPath::Avx2,
                                     KernelPath::Simd128};

// "reference, portable, avx2 or simd128": every name kernel_path_named takes.
std::string path_names() {
  std::string names;
  for (std::size_t k = 0; k < std::size(ALL_PATHS); ++k)
    names += std::string(k == 0 ? "" : k + 1 == std::size(ALL_PATHS) ? " or " : ", ") +
             kernel_path_name(ALL_PATHS[k]);
  return names;
}

}  // namespace

KernelPath best_kernel_path() {
  if (CNN_AVX2_PATH && cpu_has_avx2()) return KernelPath::Avx2;
  return CNN_SIMD128_PATH ? KernelPath::Simd128 : KernelPath::Portable;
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
    case KernelPath::Simd128:
      return CNN_SIMD128_PATH ? "" : "this build has no simd128 code path";
  }
  return "no such code path";
}

KernelPath active_kernel_path() { return active; }

void set_kernel_path(KernelPath path) {
  const std::string problem = kernel_path_problem(path);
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
    case KernelPath::Simd128:
      return "simd128";
  }
  return "unknown";
}

std::optional<KernelPath> kernel_path_named(std::string_view name) {
  for (const KernelPath path : ALL_PATHS)
    if (name == kernel_path_name(path)) return path;
  return std::nullopt;
}

std::string parse_code_path(const std::string& name, KernelPath& path) {
  const std::optional<KernelPath> named = kernel_path_named(name);
  if (!named) return "--code-path takes " + path_names() + ", not '" + name + "'";
  const std::string problem = kernel_path_problem(*named);
  if (!problem.empty()) return "--code-path " + name + ": " + problem;
  path = *named;
  return "";
}
