// The choice of kernel path: made from the processor at start-up, changeable for tests.
#include "net/kernel_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>

TEST(KernelPath, StartsOnTheBestPathForThisProcessor) {
  EXPECT_EQ(active_kernel_path(), best_kernel_path());
  EXPECT_NE(best_kernel_path(), KernelPath::Reference);
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__)) && CNN_AVX2_PATH
// The kernel lists avx2 among a processor's flags only when it also saves the registers.
TEST(KernelPath, BestPathAgreesWithTheProcessorFlags) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  bool avx2 = false, ssse3 = false, sse41 = false;
  while (std::getline(cpuinfo, line))
    if (line.rfind("flags", 0) == 0) {
      std::istringstream flags(line);
      std::string flag;
      while (flags >> flag) {
        avx2 = avx2 || flag == "avx2";
        ssse3 = ssse3 || flag == "ssse3";
        sse41 = sse41 || flag == "sse4_1";
      }
      break;
    }
  EXPECT_EQ(best_kernel_path() == KernelPath::Avx2, avx2);
  // The SIMD128 files take SSSE3 and SSE4.1 on x86.
  EXPECT_EQ(kernel_path_runs(KernelPath::Simd128), CNN_SIMD128_PATH && ssse3 && sse41);
  if (!avx2) {
    EXPECT_EQ(best_kernel_path(), CNN_SIMD128_PATH && ssse3 && sse41 ? KernelPath::Simd128
                                                                     : KernelPath::Portable);
  }
}
#endif

// Every path that runs can be chosen; one that does not is refused and changes nothing.
TEST(KernelPath, SetChangesTheActivePathOnlyToOneThatRuns) {
  for (const KernelPath path : {KernelPath::Reference, KernelPath::Portable, KernelPath::Avx2,
                                KernelPath::Simd128}) {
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
  EXPECT_EQ(kernel_path_runs(KernelPath::Avx2), best_kernel_path() == KernelPath::Avx2);
  EXPECT_EQ(kernel_path_runs(KernelPath::Simd128),
            CNN_SIMD128_PATH && (best_kernel_path() != KernelPath::Portable));
  set_kernel_path(best_kernel_path());
}

TEST(KernelPath, NamesRoundTrip) {
  for (const KernelPath path : {KernelPath::Reference, KernelPath::Portable, KernelPath::Avx2,
                                KernelPath::Simd128})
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
