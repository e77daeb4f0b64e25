// The choice of kernel path: made from the processor at start-up, changeable for tests.
#include "net/kernel_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>

TEST(KernelPath, StartsOnTheBestPathForThisProcessor) {
  EXPECT_EQ(active_kernel_path(), best_kernel_path());
  EXPECT_NE(best_kernel_path(), KernelPath::Reference);
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__)) && CNN_AVX2_PATH
// The flags the kernel lists for the processor: avx2 and avx512f only when it also saves
// their registers.
bool processor_flag(const std::string& name) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("flags", 0) == 0) {
      std::istringstream flags(line);
      std::string flag;
      while (flags >> flag)
        if (flag == name) return true;
      return false;
    }
  return false;
}

TEST(KernelPath, BestPathAgreesWithTheProcessorFlags) {
  const bool avx2 = processor_flag("avx2");
  const bool simd128 = CNN_SIMD128_PATH && processor_flag("ssse3") && processor_flag("sse4_1");
  const bool avx512 = CNN_AVX512_PATH && !CNN_AVX512_SIMDE && avx2 && processor_flag("avx512f");
  EXPECT_EQ(best_kernel_path(), avx512    ? KernelPath::Avx512
                                : avx2    ? KernelPath::Avx2
                                : simd128 ? KernelPath::Simd128
                                          : KernelPath::Portable);
  // The SIMD128 files take SSSE3 and SSE4.1 on x86.
  EXPECT_EQ(kernel_path_runs(KernelPath::Simd128), simd128);
  if (CNN_AVX512_PATH) {
    EXPECT_EQ(kernel_path_runs(KernelPath::Avx512),
              avx2 && (CNN_AVX512_SIMDE || processor_flag("avx512f")));
  }
}
#endif

// Says how the avx512 tests of this run ran: on the processor's AVX-512F, through SIMDe's
// emulation on AVX2 (the same sources, for any x86 processor), or not at all.
TEST(KernelPath, SaysHowTheAvx512PathRuns) {
  const char* how = !kernel_path_runs(KernelPath::Avx512) ? "not run here"
                    : CNN_AVX512_SIMDE ? "emulated by SIMDe on AVX2"
                                       : "native AVX-512F";
  std::printf("avx512 path: %s\n", how);
  RecordProperty("avx512", how);
  if (CNN_AVX512_SIMDE) {
    // An emulated build never starts on the emulation, which only tests.
    EXPECT_NE(best_kernel_path(), KernelPath::Avx512);
    EXPECT_EQ(kernel_path_runs(KernelPath::Avx512), kernel_path_runs(KernelPath::Avx2));
  } else {
    // Natively the program starts on it wherever it runs.
    EXPECT_EQ(best_kernel_path() == KernelPath::Avx512, kernel_path_runs(KernelPath::Avx512));
  }
}

// Every path that runs can be chosen; one that does not is refused and changes nothing.
TEST(KernelPath, SetChangesTheActivePathOnlyToOneThatRuns) {
  for (const KernelPath path : KERNEL_PATHS) {
    if (kernel_path_runs(path)) {
      set_kernel_path(path);
      EXPECT_EQ(active_kernel_path(), path) << kernel_path_name(path);
    } else {
      set_kernel_path(KernelPath::Reference);
      EXPECT_THROW(set_kernel_path(path), std::invalid_argument) << kernel_path_name(path);
      EXPECT_EQ(active_kernel_path(), KernelPath::Reference);
    }
  }
  EXPECT_TRUE(kernel_path_runs(KernelPath::Reference));
  EXPECT_TRUE(kernel_path_runs(KernelPath::Portable));
  EXPECT_EQ(kernel_path_runs(KernelPath::Avx2), best_kernel_path() == KernelPath::Avx2 ||
                                                  best_kernel_path() == KernelPath::Avx512);
  EXPECT_EQ(kernel_path_runs(KernelPath::Simd128),
            CNN_SIMD128_PATH && (best_kernel_path() != KernelPath::Portable));
  set_kernel_path(best_kernel_path());
}

TEST(KernelPath, NamesRoundTrip) {
  for (const KernelPath path : KERNEL_PATHS)
    EXPECT_EQ(kernel_path_named(kernel_path_name(path)), path);
  for (const char* name : {"", "kernels", "AVX2", "avx", "reference "})
    EXPECT_EQ(kernel_path_named(name), std::nullopt) << name;
}

// The messages name the paths this build has, and those only other builds have apart, so
// no message offers a path that cannot be chosen here.
TEST(KernelPath, MessagesListOnlyThePathsOfThisBuild) {
  const std::string built = built_path_names(), elsewhere = paths_elsewhere();
  for (const KernelPath path : KERNEL_PATHS) {
    const std::string name = kernel_path_name(path);
    EXPECT_EQ(built.find(name) != std::string::npos, kernel_path_built(path)) << built;
    EXPECT_EQ(elsewhere.find(name) != std::string::npos, !kernel_path_built(path)) << elsewhere;
    KernelPath chosen = KernelPath::Reference;
    const std::string error = parse_code_path(name, chosen);
    if (!kernel_path_built(path)) {
      EXPECT_EQ(error, "--code-path takes " + built + ", not '" + name + "' (" + elsewhere + ")");
    }
    EXPECT_EQ(error.empty(), kernel_path_runs(path)) << error;
  }
  EXPECT_TRUE(kernel_path_built(KernelPath::Reference));
  EXPECT_TRUE(kernel_path_built(KernelPath::Portable));
  EXPECT_EQ(kernel_path_built(KernelPath::Simd128), bool(CNN_SIMD128_PATH));
#ifdef __EMSCRIPTEN__
  EXPECT_TRUE(kernel_path_built(KernelPath::Simd128));
#endif
}
