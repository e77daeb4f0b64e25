// Helpers shared by the AVX-512F fast paths. Include only from files built for AVX-512F (or
// for its emulation); every file gets its own copy (internal linkage), so no other file can
// end up with AVX-512 code. The paths use only intrinsics that SIMDe's emulation computes
// bit for bit as the processor does (docs/fast-paths.md lists them), so the emulated test
// build checks the same arithmetic on any x86 processor with AVX2.
#pragma once

#if CNN_AVX512_SIMDE
#include "net/simde_shim/x86_avx512.h"
#else
#include <immintrin.h>
#endif

#include <cstdint>

// GCC 12's AVX-512 headers start some intrinsics (unpacks, lane shuffles) from an undefined
// vector, which -Wuninitialized and -Wmaybe-uninitialized report once they are inlined; GCC
// 13 no longer does.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace avx512 {
namespace {

// Floats in a 512-bit vector: two blocks of FAST_LANES.
constexpr int32_t LANES = 16;
static_assert(LANES * sizeof(float) == sizeof(__m512), "16 floats a vector");

// The lanes of v that are below zero: an ordered compare, false for NaN and for −0.
inline __mmask16 below_zero(__m512 v) { return _mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_LT_OQ); }

// The rectifier's value of each lane: the bits of +0 where v is below zero, else v (NaN and
// −0 pass unchanged).
inline __m512 rectified(__m512 v) { return _mm512_mask_mov_ps(v, below_zero(v), _mm512_setzero_ps()); }

}  // namespace
}  // namespace avx512
