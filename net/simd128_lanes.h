// Helpers shared by the SIMD128 fast paths (WebAssembly's intrinsics, natively or through
// SIMDe: net/simde_shim/wasm_simd128.h). A block of FAST_LANES floats is two 128-bit
// vectors, low lanes first; every operation works lane by lane, so a block's lanes are the
// same independent sums as in the AVX2 paths, in the same order. Multiply and add stay two
// instructions: WebAssembly SIMD128 has no fused form, nor does SIMDe make one of them.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

#include "net/fast_layout.h"

namespace simd128 {
namespace {

constexpr int32_t LANES = FAST_LANES;
constexpr int32_t VECTOR = 4;  // floats in a 128-bit vector
static_assert(LANES == 2 * VECTOR, "a block is two 128-bit vectors");

// A vector's 4 floats, for the update's expressions (net/update.h).
struct Lanes {
  using V = v128_t;
  static V splat(float value) { return wasm_f32x4_splat(value); }
  static V add(V a, V b) { return wasm_f32x4_add(a, b); }
  static V sub(V a, V b) { return wasm_f32x4_sub(a, b); }
  static V mul(V a, V b) { return wasm_f32x4_mul(a, b); }
};

struct Block {
  v128_t low, high;  // lanes 0..3, 4..7
};

inline Block zero() { return {wasm_f32x4_splat(0.0f), wasm_f32x4_splat(0.0f)}; }
inline Block splat(float value) { return {wasm_f32x4_splat(value), wasm_f32x4_splat(value)}; }
inline Block load(const float* from) { return {wasm_v128_load(from), wasm_v128_load(from + 4)}; }
inline void store(float* to, Block b) {
  wasm_v128_store(to, b.low);
  wasm_v128_store(to + 4, b.high);
}
inline Block add(Block a, Block b) {
  return {wasm_f32x4_add(a.low, b.low), wasm_f32x4_add(a.high, b.high)};
}
inline Block mul(Block a, Block b) {
  return {wasm_f32x4_mul(a.low, b.low), wasm_f32x4_mul(a.high, b.high)};
}
inline Block bits_and(Block a, Block mask) {
  return {wasm_v128_and(a.low, mask.low), wasm_v128_and(a.high, mask.high)};
}

// The rectifier's value of each lane: the bits of +0 where v is below zero, else v. Decided
// on the bits, as relu_value does (below zero: 0x80000001 .. 0xFF800000), so −0 and every NaN
// pass unchanged and no compiler can make a maximum of it.
inline v128_t rectified(v128_t v) {
  const v128_t least = wasm_i32x4_splat(static_cast<int32_t>(0x80000001u));
  const v128_t span = wasm_i32x4_splat(0x7F800000);
  return wasm_v128_andnot(v, wasm_u32x4_lt(wasm_i32x4_sub(v, least), span));
}

// rows[r] lane c becomes rows[c] lane r. Moves bits only.
inline void transpose4(v128_t rows[4]) {
  const v128_t t0 = wasm_i32x4_shuffle(rows[0], rows[1], 0, 4, 1, 5);
  const v128_t t1 = wasm_i32x4_shuffle(rows[0], rows[1], 2, 6, 3, 7);
  const v128_t t2 = wasm_i32x4_shuffle(rows[2], rows[3], 0, 4, 1, 5);
  const v128_t t3 = wasm_i32x4_shuffle(rows[2], rows[3], 2, 6, 3, 7);
  rows[0] = wasm_i32x4_shuffle(t0, t2, 0, 1, 4, 5);
  rows[1] = wasm_i32x4_shuffle(t0, t2, 2, 3, 6, 7);
  rows[2] = wasm_i32x4_shuffle(t1, t3, 0, 1, 4, 5);
  rows[3] = wasm_i32x4_shuffle(t1, t3, 2, 3, 6, 7);
}

// Lanes 0 .. count − 1 of `from`, the others 0: a partial block, read without going past it.
inline Block load_first(const float* from, int32_t count) {
  alignas(16) float lanes[LANES] = {};
  for (int32_t l = 0; l < count; ++l) lanes[l] = from[l];
  return load(lanes);
}

// Lanes 0 .. count − 1 of `b` into `to`.
inline void store_first(float* to, Block b, int32_t count) {
  alignas(16) float lanes[LANES];
  store(lanes, b);
  for (int32_t l = 0; l < count; ++l) to[l] = lanes[l];
}

}  // namespace
}  // namespace simd128
