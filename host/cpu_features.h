// What the processor offers the fast paths, asked of the processor (and, for wider
// registers, of the operating system) at each call. False on every other processor.
#pragma once

// AVX2, with the operating system saving the 256-bit registers.
bool cpu_has_avx2();

// AVX-512F, with the operating system saving the opmask and 512-bit registers (XCR0 bits 5
// to 7) besides the 128- and 256-bit ones (bits 1 and 2).
bool cpu_has_avx512f();

// SSSE3 and SSE4.1, which the SIMD128 fast paths take on x86.
bool cpu_has_ssse3_and_sse41();

// The SHA extensions (leaf 7, EBX bit 29).
bool cpu_has_sha();
