// AVX-512F forward pass of the convolution: output(x, y, k) = Σ input(x + i, y + j, z) ×
// K_k(i, j, z), summed from +0 over the steps (i, j, z) of step_offsets, the reference's order.
// Lanes are 16 outputs adjacent in the output plane (a row, or the end of a row and the start
// of the next), one accumulator per kernel; each lane receives its output's products in that
// order, multiply and add apart. docs/fast-paths.md derives the vectors.
#include <algorithm>

#include "net/avx512_lanes.h"
#include "net/conv.h"
#include "net/conv_scratch.h"

namespace {

using avx512::LANES;

// Where a vector's 16 outputs, from output p of the plane, read their inputs: lanes below
// `wrap` from input (x, y) on, those from `wrap` on (the next row's first outputs) from
// input (0, y + 1) on, which is `row_step` further than the lanes before them would read.
struct Lanes {
  int32_t first;       // output p
  int32_t input;       // index of input (x, y, 0), p = y × W + x
  __mmask16 next_row;  // lanes wrap .. 15, or none
};

Lanes lanes_from(const ConvLayer& layer, int32_t p) {
  const int32_t width = layer.output.width;
  const int32_t x = p % width, y = p / width;
  const int32_t wrap = width - x;
  const auto next_row = static_cast<__mmask16>(wrap >= LANES ? 0 : 0xFFFF << wrap);
  return {p, static_cast<int32_t>(index_of(layer.input, x, y, 0)), next_row};
}

// The input of step `offset` for a vector's lanes: one load, or two joined where the lanes
// wrap to the next row (the second `row_step` on), moves of bits.
template <bool WRAPS>
inline __m512 input_lanes(const float* from, int32_t row_step, __mmask16 next_row) {
  const __m512 v = _mm512_loadu_ps(from);
  if constexpr (WRAPS) return _mm512_mask_blend_ps(next_row, v, _mm512_loadu_ps(from + row_step));
  return v;
}

// The outputs of two vectors (VECTORS 2) or one for all 8 kernels: one accumulator per
// (vector, kernel), 16 for 2 vectors, with the inputs and the products well inside the 32
// registers. Each step's inputs serve every kernel; each weight, broadcast from
// kernels_by_step, every vector. The steps in the reference's order.
template <bool WRAPS0, bool WRAPS1, int VECTORS>
void forward_tile(ConvLayer& layer, float* rectified, const Lanes (&lanes)[VECTORS]) {
  const float* in = layer.input.data;
  const int32_t row_step = layer.input.width - layer.output.width;
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* w = layer.kernels_by_step.data.get();
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;

  __m512 acc[VECTORS][CONV_KERNELS];
  for (auto& vector : acc)
    for (__m512& a : vector) a = _mm512_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    __m512 v[VECTORS];
    v[0] = input_lanes<WRAPS0>(in + lanes[0].input + offsets[s], row_step, lanes[0].next_row);
    if constexpr (VECTORS == 2)
      v[1] = input_lanes<WRAPS1>(in + lanes[1].input + offsets[s], row_step, lanes[1].next_row);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      const __m512 weight = _mm512_set1_ps(w[k]);
      for (int32_t b = 0; b < VECTORS; ++b)
        acc[b][k] = _mm512_add_ps(acc[b][k], _mm512_mul_ps(v[b], weight));
    }
  }
  for (int32_t b = 0; b < VECTORS; ++b)
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      const int64_t at = lanes[b].first + k * plane;
      _mm512_storeu_ps(out.data.get() + at, acc[b][k]);
      if (rectified != nullptr) _mm512_storeu_ps(rectified + at, avx512::rectified(acc[b][k]));
    }
}

}  // namespace

// Planes narrower than a vector take the AVX2 pass (every AVX-512F processor has AVX2). Wider
// ones go by pairs of vectors of 16 outputs along the plane, row after row, so that no lane
// is idle; a vector spans at most two rows. The last vector is moved back to end at the
// plane's last output: its first lanes recompute outputs already written, with the same
// result. With `rectified`, each vector's rectifier values go there as it is stored, by the
// rectifier's own lane operations.
void conv_forward_avx512(ConvLayer& layer, float* rectified) {
  if (layer.output.width < LANES) {
    conv_forward_avx2(layer, rectified);
    return;
  }
  conv_pack_kernels(layer);
  const int32_t outputs = layer.output.width * layer.output.height;
  const auto vector_at = [&](int32_t p) { return lanes_from(layer, std::min(p, outputs - LANES)); };
  int32_t p = 0;
  for (; p + LANES < outputs; p += 2 * LANES) {
    const Lanes pair[2] = {vector_at(p), vector_at(p + LANES)};
    const bool wraps0 = pair[0].next_row != 0, wraps1 = pair[1].next_row != 0;
    if (wraps0 && wraps1)
      forward_tile<true, true>(layer, rectified, pair);
    else if (wraps0)
      forward_tile<true, false>(layer, rectified, pair);
    else if (wraps1)
      forward_tile<false, true>(layer, rectified, pair);
    else
      forward_tile<false, false>(layer, rectified, pair);
  }
  if (p < outputs) {
    const Lanes one[1] = {vector_at(p)};
    if (one[0].next_row != 0)
      forward_tile<true, false>(layer, rectified, one);
    else
      forward_tile<false, false>(layer, rectified, one);
  }
}
