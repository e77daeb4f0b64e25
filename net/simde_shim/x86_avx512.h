// The AVX-512F intrinsics of the AVX-512 fast paths, emulated by SIMDe on any x86 processor
// with AVX2: the test build of those same sources (CNN_AVX512_SIMDE) includes this in place
// of <immintrin.h>. SIMDe's aliases give the intrinsics and types their native names.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

// SIMDe 0.7.4 has the function but not its native alias.
#ifndef _mm512_shuffle_f32x4
#define _mm512_shuffle_f32x4(a, b, imm8) simde_mm512_shuffle_f32x4(a, b, imm8)
#endif
