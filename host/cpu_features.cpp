#include "host/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define CNN_X86_GNU 1
#include <cpuid.h>
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#define CNN_X86_MSVC 1
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

#if defined(CNN_X86_GNU)
// EBX of leaf 7, subleaf 0: the extended features; 0 when the processor has no such leaf.
unsigned leaf7_ebx() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) ? b : 0;
}
#elif defined(CNN_X86_MSVC)
unsigned leaf7_ebx() {
  int info[4];
  __cpuid(info, 0);
  if (info[0] < 7) return 0;
  __cpuidex(info, 7, 0);
  return static_cast<unsigned>(info[1]);
}
#endif

}  // namespace

bool cpu_has_avx2() {
#if defined(CNN_X86_GNU)
  // Also checks that the operating system saves the 256-bit registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#elif defined(CNN_X86_MSVC)
  int info[4];
  __cpuid(info, 1);
  const bool osxsave = (info[2] & (1 << 27)) != 0;
  const bool avx = (info[2] & (1 << 28)) != 0;
  if (!osxsave || !avx) return false;
  if ((_xgetbv(0) & 0x6) != 0x6) return false;  // XMM and YMM state enabled by the OS
  return (leaf7_ebx() & (1u << 5)) != 0;
#else
  return false;
#endif
}

bool cpu_has_ssse3_and_sse41() {
#if defined(CNN_X86_GNU)
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
#elif defined(CNN_X86_MSVC)
  int info[4];
  __cpuid(info, 1);
  return (info[2] & (1 << 9)) != 0 && (info[2] & (1 << 19)) != 0;  // ECX: SSSE3, SSE4.1
#else
  return false;
#endif
}

bool cpu_has_sha() {
#if defined(CNN_X86_GNU) || defined(CNN_X86_MSVC)
  return (leaf7_ebx() & (1u << 29)) != 0;
#else
  return false;
#endif
}
