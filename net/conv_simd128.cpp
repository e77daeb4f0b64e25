// WebAssembly SIMD128 fast paths of the convolution layer: the AVX2 paths' lane axes, a
// block of 8 lanes held as two 128-bit vectors. Every lane is one of the reference's sums
// and receives that sum's products in the reference's order; docs/fast-paths.md derives
// each lane axis. Kernel weights are read from kernels_by_step, refreshed at the start of
// each pass.
#include "net/conv.h"
#include "net/conv_scratch.h"
#include "net/update.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::Block;
using simd128::LANES;

// Input-gradient accumulators: blocks of 8 columns by channels, taken together so that a
// step's loads and broadcasts serve several sums.
constexpr int32_t GROUP_BLOCKS = 2;
constexpr int32_t GROUP_CHANNELS = 3;

// Outputs x0 .. x0 + count − 1 of row y for all 8 kernels: lanes are output columns, one
// accumulator per kernel. Step s adds input(x + i, y + j, z) × K_k(i, j, z), the steps in
// the reference's order, i outer, z inner.
void forward_row(ConvLayer& layer, int32_t x0, int32_t y, int32_t count) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* w = layer.kernels_by_step.data.get();
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, 0);

  Block acc[CONV_KERNELS];
  for (Block& a : acc) a = simd128::zero();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    const Block v = count == LANES ? simd128::load(from) : simd128::load_first(from, count);
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      acc[k] = simd128::add(acc[k], simd128::mul(v, simd128::splat(w[k])));
  }
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    if (count == LANES)
      simd128::store(to + k * plane, acc[k]);
    else
      simd128::store_first(to + k * plane, acc[k], count);
  }
}

// input_grad of row y, columns x0 .. x0 + 8·BLOCKS − 1, channels z0 .. z0 + CHANNELS − 1:
// lanes are input columns x, one accumulator per (block, channel). Step (t, j, k) adds
// K_k(4 − t, y − j, z) × next(x − 4 + t, j, k): i = x − 4 + t ascending, then j, then k, the
// reference's walk of the output box. Outside the output i reads zero margins, exact for
// finite kernels; MASKED clears those products for kernels that are not.
template <int BLOCKS, int CHANNELS, bool MASKED>
void input_grad_group(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0) {
  const int32_t depth = layer.input.depth;
  const int32_t out_width = layer.output.width;
  const OutputRange rows = layer.row_ranges[y];
  const Tensor& padded = layer.next_padded;
  const int64_t plane = int64_t{padded.width} * padded.height;
  const int32_t kernels = static_cast<int32_t>(layer.kernels.size());
  const float* packed = layer.kernels_by_step.data.get();

  Block acc[BLOCKS][CHANNELS];
  for (auto& block : acc)
    for (Block& a : block) a = simd128::zero();
  for (int32_t t = 0; t < CONV_WINDOW; ++t) {
    const int32_t u = CONV_WINDOW - 1 - t;
    Block keep[BLOCKS];
    if (MASKED)
      for (int32_t b = 0; b < BLOCKS; ++b) {
        alignas(16) int32_t bits[LANES];
        for (int32_t l = 0; l < LANES; ++l) {
          const int32_t i = x0 + b * LANES + l - (CONV_WINDOW - 1) + t;
          bits[l] = i >= 0 && i < out_width ? -1 : 0;
        }
        keep[b] = {wasm_v128_load(bits), wasm_v128_load(bits + 4)};
      }
    for (int32_t j = rows.y0; j <= rows.y1; ++j) {
      const int32_t v = y - j;
      // Padded column x + t holds next column i = x − 4 + t.
      const float* row = padded.data.get() + index_of(padded, x0 + t, j, 0);
      const float* w = packed + conv_step(u, v, z0, CONV_WINDOW, depth) * CONV_KERNELS;
      for (int32_t k = 0; k < kernels; ++k, row += plane, ++w) {
        Block weight[CHANNELS];
        for (int32_t c = 0; c < CHANNELS; ++c) weight[c] = simd128::splat(w[c * CONV_KERNELS]);
        for (int32_t b = 0; b < BLOCKS; ++b) {
          const Block g = simd128::load(row + b * LANES);
          for (int32_t c = 0; c < CHANNELS; ++c) {
            Block p = simd128::mul(weight[c], g);
            if (MASKED) p = simd128::bits_and(p, keep[b]);
            acc[b][c] = simd128::add(acc[b][c], p);
          }
        }
      }
    }
  }
  Tensor& grad = layer.input_grad;
  for (int32_t c = 0; c < CHANNELS; ++c) {
    float* to = grad.data.get() + index_of(grad, x0, y, z0 + c);
    for (int32_t b = 0; b < BLOCKS; ++b) {
      const int32_t left = grad.width - (x0 + b * LANES);
      if (left <= 0) break;
      simd128::store_first(to + b * LANES, acc[b][c], left < LANES ? left : LANES);
    }
  }
}

// One group of BLOCKS blocks, with 3 channels or 1.
template <int BLOCKS, bool MASKED>
void input_grad_blocks(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0, int32_t channels) {
  if (channels == GROUP_CHANNELS)
    input_grad_group<BLOCKS, GROUP_CHANNELS, MASKED>(layer, y, x0, z0);
  else
    input_grad_group<BLOCKS, 1, MASKED>(layer, y, x0, z0);
}

// Groups of 2 blocks and 3 channels where they fit, single blocks and channels elsewhere.
template <bool MASKED>
void input_grad(ConvLayer& layer) {
  const int32_t depth = layer.input.depth;
  const int32_t blocks = blocks_of(layer.input.width);
  for (int32_t y = 0; y < layer.input.height; ++y)
    for (int32_t z0 = 0; z0 < depth;) {
      const int32_t channels = depth - z0 >= GROUP_CHANNELS ? GROUP_CHANNELS : 1;
      for (int32_t b0 = 0; b0 < blocks;) {
        if (blocks - b0 >= GROUP_BLOCKS) {
          input_grad_blocks<GROUP_BLOCKS, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += GROUP_BLOCKS;
        } else {
          input_grad_blocks<1, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += 1;
        }
      }
      z0 += channels;
    }
}

// Kernel deltas of column u, channel z, all rows v: lanes are the 8 kernels of one weight
// (u, v, z). Delta (u, v, z) of kernel k adds input(i + u, j + v, z) × next(i, j, k) over
// outputs i outer, j inner: the reference's input order x outer, y inner, shifted by (u, v).
void kernel_delta_column(ConvLayer& layer, int32_t u, int32_t z) {
  const TensorView& in = layer.input;
  const int32_t out_width = layer.output.width;
  const int32_t out_height = layer.output.height;
  const int64_t row = in.width;
  const int64_t g_row = int64_t{out_width} * CONV_KERNELS;
  Block acc[CONV_WINDOW];
  for (Block& a : acc) a = simd128::zero();
  for (int32_t i = 0; i < out_width; ++i) {
    const float* column = in.data + index_of(in, i + u, 0, z);
    const float* g = layer.next_by_position.data.get() + i * CONV_KERNELS;
    for (int32_t j = 0; j < out_height; ++j) {
      const Block gj = simd128::load(g + j * g_row);
      for (int32_t v = 0; v < CONV_WINDOW; ++v)
        acc[v] = simd128::add(simd128::mul(simd128::splat(column[(j + v) * row]), gj), acc[v]);
    }
  }
  for (int32_t v = 0; v < CONV_WINDOW; ++v) {
    alignas(16) float sums[CONV_KERNELS];
    simd128::store(sums, acc[v]);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      GradTensor& grads = layer.kernel_grads[k];
      grads.data[index_of(grads, u, v, z)].delta = sums[k];
    }
  }
}

// Every kernel column of every channel.
void kernel_deltas(ConvLayer& layer) {
  for (int32_t z = 0; z < layer.input.depth; ++z)
    for (int32_t u = 0; u < CONV_WINDOW; ++u) kernel_delta_column(layer, u, z);
}

}  // namespace

// Blocks of 8 output columns, a narrower last block for the columns left.
void conv_forward_simd128(ConvLayer& layer) {
  conv_pack_kernels(layer);
  const int32_t out_width = layer.output.width;
  for (int32_t y = 0; y < layer.output.height; ++y)
    for (int32_t x0 = 0; x0 < out_width; x0 += LANES)
      forward_row(layer, x0, y, out_width - x0 < LANES ? out_width - x0 : LANES);
}

// The scratch first; then the input gradient when wanted, masked only for kernels that are
// not all finite, and the kernel deltas.
void conv_backward_simd128(ConvLayer& layer, const Tensor& next, BackwardScope scope) {
  if (scope == BackwardScope::WithInputGrad) {
    const bool finite = conv_pack_kernels(layer);
    conv_pad_next(layer, next);
    if (finite)
      input_grad<false>(layer);
    else
      input_grad<true>(layer);
  }
  conv_transpose_next(layer, next);
  kernel_deltas(layer);
}

// Elementwise over each kernel, 4 weights at a time; the pairs are split into deltas and
// velocities and joined again.
void conv_update_simd128(ConvLayer& layer) {
  const v128_t momentum = wasm_f32x4_splat(MOMENTUM);
  const v128_t rate = wasm_f32x4_splat(LEARNING_RATE);
  const v128_t decay = wasm_f32x4_splat(DECAY_STEP);
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    float* weights = layer.kernels[k].data.get();
    GradPair* grads = layer.kernel_grads[k].data.get();
    float* pairs = reinterpret_cast<float*>(grads);  // delta, velocity, delta, ...
    const int32_t count = static_cast<int32_t>(element_count(layer.kernels[k]));
    int32_t e = 0;
    for (; e + 4 <= count; e += 4) {
      const v128_t low = wasm_v128_load(pairs + 2 * e);
      const v128_t high = wasm_v128_load(pairs + 2 * e + 4);
      const v128_t delta = wasm_i32x4_shuffle(low, high, 0, 2, 4, 6);
      const v128_t velocity = wasm_i32x4_shuffle(low, high, 1, 3, 5, 7);
      const v128_t w = wasm_v128_load(weights + e);
      const v128_t t = wasm_f32x4_add(
          wasm_f32x4_mul(wasm_f32x4_add(wasm_f32x4_mul(velocity, momentum), delta), rate),
          wasm_f32x4_mul(w, decay));
      const v128_t v_new = wasm_f32x4_add(wasm_f32x4_mul(velocity, momentum), delta);
      wasm_v128_store(weights + e, wasm_f32x4_sub(w, t));
      wasm_v128_store(pairs + 2 * e, wasm_i32x4_shuffle(delta, v_new, 0, 4, 1, 5));
      wasm_v128_store(pairs + 2 * e + 4, wasm_i32x4_shuffle(delta, v_new, 2, 6, 3, 7));
    }
    update_kernel_weights(weights + e, grads + e, count - e);
  }
}
