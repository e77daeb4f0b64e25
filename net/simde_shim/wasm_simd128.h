// WebAssembly's SIMD128 intrinsics outside WebAssembly: SIMDe implements each one with the
// processor's own vectors (NEON on 64-bit ARM, SSE up to SSE4.1 on x86), lane by lane with
// the same roundings, so the SIMD128 sources compile unchanged for those processors.
#pragma once

#define SIMDE_WASM_SIMD128_ENABLE_NATIVE_ALIASES
#include <simde/wasm/simd128.h>
