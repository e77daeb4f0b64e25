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

#if defined(CNN_X86_GNU) || defined(CNN_X86_MSVC)
// ECX of leaf 1.
unsigned leaf1_ecx() {
#if defined(CNN_X86_GNU)
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) ? c : 0;
#else
  int info[4];
  __cpuid(info, 1);
  return static_cast<unsigned>(info[2]);
#endif
}

// The state components the operating system saves (XCR0); 0 when it has not enabled XSAVE.
unsigned long long enabled_state() {
  if ((leaf1_ecx() & (1u << 27)) == 0) return 0;  // OSXSAVE
#if defined(CNN_X86_GNU)
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<unsigned long long>(high) << 32) | low;
#else
  return _xgetbv(0);
#endif
}
#endif

}  // namespace

bool cpu_has_avx512f() {
#if defined(CNN_X86_GNU) || defined(CNN_X86_MSVC)
  // XMM, YMM, the opmask registers, the upper halves of zmm0 to zmm15 and zmm16 to zmm31.
  constexpr unsigned long long STATE = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;
  if ((enabled_state() & STATE) != STATE) return false;
  return (leaf7_ebx() & (1u << 16)) != 0;
#else
  return false;
#endif
}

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
