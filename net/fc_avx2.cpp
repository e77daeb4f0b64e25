// AVX2 fast paths of the fully connected layer. Every lane is one of the reference's sums or
// elementwise updates and receives its operations in the reference's order; docs/fast-paths.md
// derives each lane axis. The exponential stays one scalar fc_sigmoid call per output.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/fc.h"

namespace {

using avx2::LANES;

constexpr int32_t GROUPS_TOGETHER = 4;  // forward: groups of 8 outputs summed side by side
constexpr int32_t BLOCKS_TOGETHER = 4;  // backward: blocks of 8 inputs summed side by side

// weights_by_input from weights: 8 × 8 transposes of 8 outputs by 8 inputs; rows past the
// last output are written as zeros.
void transpose_weights(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const int32_t lanes = layer.weights_by_input.width;
  const float* from = layer.weights.data.get();
  float* to = layer.weights_by_input.data.get();
  for (int32_t n0 = 0; n0 < outputs; n0 += LANES) {
    const int32_t rows = outputs - n0 < LANES ? outputs - n0 : LANES;
    int32_t m = 0;
    for (; m + LANES <= inputs; m += LANES) {
      __m256 block[LANES];
      for (int32_t r = 0; r < LANES; ++r)
        block[r] = r < rows ? _mm256_loadu_ps(from + int64_t{n0 + r} * inputs + m)
                            : _mm256_setzero_ps();
      avx2::transpose8(block);
      for (int32_t q = 0; q < LANES; ++q)
        _mm256_storeu_ps(to + int64_t{m + q} * lanes + n0, block[q]);
    }
    for (; m < inputs; ++m)
      for (int32_t r = 0; r < rows; ++r)
        to[int64_t{m} * lanes + n0 + r] = from[int64_t{n0 + r} * inputs + m];
  }
}

// Weighted sums of outputs 8·g0 .. 8·(g0 + GROUPS) − 1: lanes are outputs n. Each lane adds
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner.
template <int GROUPS>
void forward_groups(FcLayer& layer, int32_t g0) {
  const TensorView& in = layer.input;
  const int32_t lanes = layer.weights_by_input.width;
  const float* by_input = layer.weights_by_input.data.get() + g0 * LANES;

  __m256 acc[GROUPS];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z) {
        const int64_t m = index_of(in, x, y, z);
        const __m256 a = _mm256_broadcast_ss(in.data + m);
        const float* w = by_input + m * lanes;
        for (int32_t g = 0; g < GROUPS; ++g)
          acc[g] = _mm256_add_ps(acc[g], _mm256_mul_ps(a, _mm256_loadu_ps(w + g * LANES)));
      }

  const int32_t outputs = layer.output.width;
  for (int32_t g = 0; g < GROUPS; ++g) {
    alignas(32) float sums[LANES];
    _mm256_store_ps(sums, acc[g]);
    for (int32_t l = 0; l < LANES; ++l) {
      const int32_t n = (g0 + g) * LANES + l;
      if (n >= outputs) break;
      layer.pre_activation[n] = sums[l];
      layer.output.data[n] = fc_sigmoid(sums[l]);
    }
  }
}

// input_grad(m .. m + 8·BLOCKS − 1): lanes are inputs m. Each lane adds w(m, n) × delta[n]
// for n ascending from 0, as the reference's outer loop over n does. UPDATE: each weight so
// read is also updated, by fc_update_avx2's operations on that old value, and stored back.
// PARTIAL: the last block holds only the lanes of `last`.
template <int BLOCKS, bool UPDATE, bool PARTIAL>
void backward_blocks(FcLayer& layer, int32_t m, __m256i last) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  float* w = layer.weights.data.get() + m;
  const float* in = layer.input.data + m;
  const __m256 decay = _mm256_set1_ps(DECAY_STEP);

  __m256 input[BLOCKS];
  if constexpr (UPDATE)
    for (int32_t b = 0; b < BLOCKS; ++b)
      input[b] = PARTIAL && b == BLOCKS - 1 ? _mm256_maskload_ps(in + b * LANES, last)
                                            : _mm256_loadu_ps(in + b * LANES);
  __m256 acc[BLOCKS];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int32_t n = 0; n < outputs; ++n) {
    const GradPair& g = layer.unit_grads[n];
    const __m256 d = _mm256_broadcast_ss(&g.delta);
    const float q = UPDATE ? (g.velocity * MOMENTUM + g.delta) * LEARNING_RATE : 0.0f;
    const __m256 step = _mm256_set1_ps(q);
    float* row = w + int64_t{n} * inputs;
    for (int32_t b = 0; b < BLOCKS; ++b) {
      const bool partial = PARTIAL && b == BLOCKS - 1;
      const __m256 old = partial ? _mm256_maskload_ps(row + b * LANES, last)
                                 : _mm256_loadu_ps(row + b * LANES);
      acc[b] = _mm256_add_ps(acc[b], _mm256_mul_ps(old, d));
      if constexpr (UPDATE) {
        const __m256 t = _mm256_mul_ps(step, input[b]);
        const __m256 k = _mm256_mul_ps(old, decay);
        const __m256 updated = _mm256_sub_ps(old, _mm256_add_ps(t, k));
        if (partial)
          _mm256_maskstore_ps(row + b * LANES, last, updated);
        else
          _mm256_storeu_ps(row + b * LANES, updated);
      }
    }
  }
  float* to = layer.input_grad.data.get() + m;
  for (int32_t b = 0; b < BLOCKS; ++b) {
    if (PARTIAL && b == BLOCKS - 1)
      _mm256_maskstore_ps(to + b * LANES, last, acc[b]);
    else
      _mm256_storeu_ps(to + b * LANES, acc[b]);
  }
}

// The deltas by the reference's scalar expression, then input_grad in blocks of 4 × 8 inputs,
// then single blocks, then a last partial one; with UPDATE, the velocities after them.
template <bool UPDATE>
void backward_pass(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  const int32_t inputs = layer.weights.width;
  const __m256i unused = _mm256_setzero_si256();
  int32_t m = 0;
  for (; m + BLOCKS_TOGETHER * LANES <= inputs; m += BLOCKS_TOGETHER * LANES)
    backward_blocks<BLOCKS_TOGETHER, UPDATE, false>(layer, m, unused);
  for (; m + LANES <= inputs; m += LANES) backward_blocks<1, UPDATE, false>(layer, m, unused);
  if (m < inputs) backward_blocks<1, UPDATE, true>(layer, m, avx2::lanes_below(inputs - m));
  if constexpr (UPDATE)
    for (GradPair& g : layer.unit_grads) g.velocity = g.velocity * MOMENTUM + g.delta;
}

}  // namespace

// The weights transposed first; then the outputs in groups of up to 4 × 8, each group's sums
// side by side.
void fc_forward_avx2(FcLayer& layer) {
  transpose_weights(layer);
  const int32_t groups = layer.weights_by_input.width / LANES;
  for (int32_t g0 = 0; g0 < groups;) {
    switch (groups - g0 < GROUPS_TOGETHER ? groups - g0 : GROUPS_TOGETHER) {
      case 1:
        forward_groups<1>(layer, g0);
        g0 += 1;
        break;
      case 2:
        forward_groups<2>(layer, g0);
        g0 += 2;
        break;
      case 3:
        forward_groups<3>(layer, g0);
        g0 += 3;
        break;
      case 4:
        forward_groups<4>(layer, g0);
        g0 += 4;
        break;
    }
  }
}

void fc_backward_avx2(FcLayer& layer, const Tensor& next) { backward_pass<false>(layer, next); }

// Elementwise over each output's weights, 8 inputs at a time, in storage order; the unit's
// step factor q and its new velocity are the reference's scalar expressions.
void fc_update_avx2(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const float* in = layer.input.data;
  const __m256 decay = _mm256_set1_ps(DECAY_STEP);
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    const float a = g.velocity * MOMENTUM;
    const float b = a + g.delta;
    const float q = b * LEARNING_RATE;
    const __m256 step = _mm256_set1_ps(q);
    float* row = layer.weights.data.get() + int64_t{n} * inputs;
    int32_t m = 0;
    for (; m + LANES <= inputs; m += LANES) {
      const __m256 w = _mm256_loadu_ps(row + m);
      const __m256 t = _mm256_mul_ps(step, _mm256_loadu_ps(in + m));
      const __m256 k = _mm256_mul_ps(w, decay);
      _mm256_storeu_ps(row + m, _mm256_sub_ps(w, _mm256_add_ps(t, k)));
    }
    for (; m < inputs; ++m) {
      const float t = q * in[m];
      const float k = row[m] * DECAY_STEP;
      row[m] = row[m] - (t + k);
    }
    g.velocity = g.velocity * MOMENTUM + g.delta;
  }
}

void fc_backward_update_avx2(FcLayer& layer, const Tensor& next) {
  backward_pass<true>(layer, next);
}
