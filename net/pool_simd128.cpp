// SIMD128 fast paths of the max pooling, written for stride 2 and window 2: the
// AVX2 paths' lanes and orders, 4 lanes a vector. Every lane is one output (forward) or one
// input (backward) and takes the reference's comparisons in the reference's order.
#include <wasm_simd128.h>

#include "net/pool.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::VECTOR;  // the outputs of a group

// The reference's "when v > m, m = v": f32x4.pmax(m, v) is m < v ? v : m, so a tie, a NaN
// or a −0 against +0 keeps m. f32x4.max would not: it returns NaN and orders −0 below +0.
v128_t keep_greater(v128_t m, v128_t v) { return wasm_f32x4_pmax(m, v); }

// Outputs x0 .. x0 + 3 of one output row from the input columns 2x0 .. 2x0 + 7 of its two
// rows, each row as two vectors; the even and odd columns are split out by shuffles.
v128_t block_maxima(simd128::Block top, simd128::Block bottom) {
  // Block order (i, j) = (0, 0), (0, 1), (1, 0), (1, 1): i is the column, j the row.
  v128_t m = wasm_f32x4_splat(POOL_START);
  m = keep_greater(m, wasm_i32x4_shuffle(top.low, top.high, 0, 2, 4, 6));
  m = keep_greater(m, wasm_i32x4_shuffle(bottom.low, bottom.high, 0, 2, 4, 6));
  m = keep_greater(m, wasm_i32x4_shuffle(top.low, top.high, 1, 3, 5, 7));
  m = keep_greater(m, wasm_i32x4_shuffle(bottom.low, bottom.high, 1, 3, 5, 7));
  return m;
}

// 0 + e × g with e = 1 where the input equals its block's maximum (an ordered compare: NaN
// never equals), the single term of the reference's sum.
v128_t gradient(v128_t input, v128_t maximum, v128_t g) {
  const v128_t e = wasm_v128_and(wasm_f32x4_eq(input, maximum), wasm_f32x4_splat(1.0f));
  return wasm_f32x4_add(wasm_f32x4_splat(0.0f), wasm_f32x4_mul(e, g));
}

// Inputs 2c .. 2c + 7 of one input row, from the maxima and gradients of outputs c .. c + 3
// of its block row: each output spread over the two columns of its block.
simd128::Block row_gradients(simd128::Block input, v128_t m, v128_t g) {
  return {gradient(input.low, wasm_i32x4_shuffle(m, m, 0, 0, 1, 1),
                   wasm_i32x4_shuffle(g, g, 0, 0, 1, 1)),
          gradient(input.high, wasm_i32x4_shuffle(m, m, 2, 2, 3, 3),
                   wasm_i32x4_shuffle(g, g, 2, 2, 3, 3))};
}

}  // namespace

// output(x, y, z) = the maximum of block (2x .. 2x + 1, 2y .. 2y + 1, z), row by output row.
// A last partial group of 4 is moved left to end at the last output: its first lanes
// recompute outputs already written, with the same result. A row of fewer than 4 outputs
// goes through a buffer.
void pool_forward_simd128(PoolLayer& layer) {
  const TensorView& in = layer.input;
  Tensor& out = layer.output;
  for (int32_t z = 0; z < out.depth; ++z)
    for (int32_t y = 0; y < out.height; ++y) {
      const float* top = in.data + index_of(in, 0, POOL_STRIDE * y, z);
      const float* bottom = top + in.width;
      float* to = out.data.get() + index_of(out, 0, y, z);
      if (out.width < VECTOR) {
        const v128_t m = block_maxima(simd128::load_first(top, 2 * out.width),
                                      simd128::load_first(bottom, 2 * out.width));
        simd128::store_first(to, {m, m}, out.width);
        continue;
      }
      for (int32_t x0 = 0; x0 < out.width; x0 += VECTOR) {
        const int32_t x = x0 + VECTOR <= out.width ? x0 : out.width - VECTOR;
        wasm_v128_store(to + x, block_maxima(simd128::load(top + 2 * x),
                                             simd128::load(bottom + 2 * x)));
      }
    }
}

namespace {

// The rectifier before the pooling, when its backward pass is joined to the pooling's: its
// input and its input gradient, shaped like the pooling's input.
struct Rectifier {
  const float* input = nullptr;
  float* grad = nullptr;
};

// The rectifier's input gradient of the inputs `at` of a pooling gradient: +0 where its input
// is below zero (an ordered compare: false for NaN and −0), else the pooling's.
simd128::Block rectifier_grads(const Rectifier& rectifier, int64_t at, simd128::Block grads,
                               int32_t count) {
  const float* from = rectifier.input + at;
  const simd128::Block input =
      count == 2 * VECTOR ? simd128::load(from) : simd128::load_first(from, count);
  const v128_t zero = wasm_f32x4_splat(0.0f);
  return {wasm_v128_andnot(grads.low, wasm_f32x4_lt(input.low, zero)),
          wasm_v128_andnot(grads.high, wasm_f32x4_lt(input.high, zero))};
}

// The pooling's backward pass over every block, and with RECTIFY the rectifier's over the
// same inputs, from the same registers. Partial groups as in the forward pass.
template <bool RECTIFY>
void backward_blocks(PoolLayer& layer, const Tensor& next, const Rectifier& rectifier) {
  const TensorView& in = layer.input;
  const Tensor& out = layer.output;
  Tensor& grad = layer.input_grad;
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t r = 0; r < out.height; ++r) {
      const float* maxima = out.data.get() + index_of(out, 0, r, z);
      const float* gradients = next.data.get() + index_of(out, 0, r, z);
      const int64_t top = index_of(in, 0, POOL_STRIDE * r, z);
      for (int32_t row = 0; row < 2; ++row) {
        const int64_t first = top + int64_t{row} * in.width;
        const float* from = in.data + first;
        float* to = grad.data.get() + first;
        if (out.width < VECTOR) {
          const int32_t count = 2 * out.width;
          const v128_t m = simd128::load_first(maxima, out.width).low;
          const v128_t g = simd128::load_first(gradients, out.width).low;
          const simd128::Block sums = row_gradients(simd128::load_first(from, count), m, g);
          simd128::store_first(to, sums, count);
          if constexpr (RECTIFY)
            simd128::store_first(rectifier.grad + first,
                                 rectifier_grads(rectifier, first, sums, count), count);
          continue;
        }
        for (int32_t c0 = 0; c0 < out.width; c0 += VECTOR) {
          const int32_t c = c0 + VECTOR <= out.width ? c0 : out.width - VECTOR;
          const simd128::Block sums =
              row_gradients(simd128::load(from + 2 * c), wasm_v128_load(maxima + c),
                            wasm_v128_load(gradients + c));
          simd128::store(to + 2 * c, sums);
          if constexpr (RECTIFY)
            simd128::store(rectifier.grad + first + 2 * c,
                           rectifier_grads(rectifier, first + 2 * c, sums, 2 * VECTOR));
        }
      }
    }
}

}  // namespace

// input_grad(x, y, z) = 0 + e × next(x', y', z) with (x', y') the block holding (x, y):
// inputs 2c and 2c + 1 of rows 2r and 2r + 1 fall in block (c, r). Partial groups as in the
// forward pass; an odd last column or row, outside every block, element by element.
void pool_backward_simd128(PoolLayer& layer, const Tensor& next) {
  backward_blocks<false>(layer, next, Rectifier{});
  pool_backward_outside_blocks(layer, next);
}

void pool_backward_rectified_simd128(PoolLayer& layer, const Tensor& next,
                                     const TensorView& rectifier_input, Tensor& rectifier_grad) {
  backward_blocks<true>(layer, next, Rectifier{rectifier_input.data, rectifier_grad.data.get()});
}
