// SIMD128 fast paths of the fully connected layer: the AVX2 paths' lane axes and
// orders with 4 lanes a vector; docs/fast-paths.md derives each lane axis. The exponential
// stays one scalar fc_sigmoid call per output.
#include <wasm_simd128.h>

#include <algorithm>

#include "net/fc.h"
#include "net/fc_scratch.h"
#include "net/simd128_lanes.h"
#include "net/update.h"

namespace {

using simd128::VECTOR;

constexpr int32_t GROUPS_TOGETHER = 5;  // forward: groups of 4 outputs summed side by side
constexpr int32_t ROWS_TOGETHER = 4;    // backward: rows of the weights per walk over the steps

// The weights of steps s .. s + count − 1 (count < 4: zeros after) of 4 outputs, rows[r]
// the row of output r, transposed in registers: vector q holds step s + q's weights.
inline void transposed_weights(const float* const rows[VECTOR], int32_t s, int32_t count,
                               v128_t columns[VECTOR]) {
  for (int32_t r = 0; r < VECTOR; ++r)
    columns[r] = count == VECTOR ? wasm_v128_load(rows[r] + s)
                                 : simd128::load_first(rows[r] + s, count).low;
  simd128::transpose4(columns);
}

// Weighted sums of outputs 4·g0 .. 4·(g0 + GROUPS) − 1: lanes are outputs n, each adding
// input(step) × w(m, n) in the reference's order, x outer, z inner, step by step. Each of 4
// outputs' weights of steps s .. s + 3 is one load from its row, and a 4 × 4 transpose in
// registers gives each step's weights of the 4 outputs; each step's input is splat once for
// every group. Lanes past the last output read the last output's row again and are never
// stored.
template <int GROUPS>
void forward_groups(FcLayer& layer, int32_t g0) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const float* in = layer.input_by_step.data();
  const float* rows[GROUPS][VECTOR];
  for (int32_t g = 0; g < GROUPS; ++g)
    for (int32_t r = 0; r < VECTOR; ++r) {
      const int32_t n = std::min((g0 + g) * VECTOR + r, outputs - 1);
      rows[g][r] = layer.weights.data.get() + int64_t{n} * inputs;
    }
  v128_t acc[GROUPS];
  for (v128_t& a : acc) a = wasm_f32x4_splat(0.0f);
  int32_t s = 0;
  for (; s + VECTOR <= inputs; s += VECTOR) {
    v128_t input[VECTOR];
    for (int32_t q = 0; q < VECTOR; ++q) input[q] = wasm_v128_load32_splat(in + s + q);
    for (int32_t g = 0; g < GROUPS; ++g) {
      v128_t columns[VECTOR];
      transposed_weights(rows[g], s, VECTOR, columns);
      for (int32_t q = 0; q < VECTOR; ++q)
        acc[g] = wasm_f32x4_add(acc[g], wasm_f32x4_mul(input[q], columns[q]));
    }
  }
  if (s < inputs)
    for (int32_t g = 0; g < GROUPS; ++g) {
      v128_t columns[VECTOR];
      transposed_weights(rows[g], s, inputs - s, columns);
      for (int32_t q = 0; q < inputs - s; ++q)
        acc[g] = wasm_f32x4_add(acc[g], wasm_f32x4_mul(wasm_v128_load32_splat(in + s + q),
                                                       columns[q]));
    }
  for (int32_t g = 0; g < GROUPS; ++g) {
    alignas(16) float sums[VECTOR];
    wasm_v128_store(sums, acc[g]);
    for (int32_t l = 0; l < VECTOR; ++l) {
      const int32_t n = (g0 + g) * VECTOR + l;
      if (n >= outputs) break;
      layer.pre_activation[n] = sums[l];
      layer.output.data[n] = fc_sigmoid(sums[l]);
    }
  }
}

// Up to GROUPS_TOGETHER groups of outputs from group g0, summed side by side; returns how many.
int32_t forward_next_groups(FcLayer& layer, int32_t g0, int32_t groups) {
  static_assert(GROUPS_TOGETHER == 5, "one case per number of groups");
  switch (groups - g0 < GROUPS_TOGETHER ? groups - g0 : GROUPS_TOGETHER) {
    case 1:
      forward_groups<1>(layer, g0);
      return 1;
    case 2:
      forward_groups<2>(layer, g0);
      return 2;
    case 3:
      forward_groups<3>(layer, g0);
      return 3;
    case 4:
      forward_groups<4>(layer, g0);
      return 4;
    default:
      forward_groups<5>(layer, g0);
      return 5;
  }
}

// Rows n0 .. n0 + ROWS − 1 over every step: lanes are steps. The input gradient adds
// w(m, n) × delta[n] row after row, n ascending as the reference's outer loop over n does,
// from +0 (n0 = 0) or from the sums of the rows before. Each weight so read is also updated,
// by the update's expressions on that old value, and stored back. A last partial vector of
// steps goes one step at a time by the same operations.
template <int ROWS>
void backward_rows(FcLayer& layer, int32_t n0) {
  const int32_t inputs = layer.weights.width;
  float* row[ROWS];
  float delta[ROWS], step[ROWS];
  v128_t delta4[ROWS], step4[ROWS];
  for (int32_t r = 0; r < ROWS; ++r) {
    const GradPair& g = layer.unit_grads[n0 + r];
    row[r] = layer.weights.data.get() + int64_t{n0 + r} * inputs;
    delta[r] = g.delta;
    step[r] = unit_step(g);
    delta4[r] = wasm_f32x4_splat(delta[r]);
    step4[r] = wasm_f32x4_splat(step[r]);
  }
  float* grad = layer.grad_by_step.data();
  const float* in = layer.input_by_step.data();
  const bool first = n0 == 0;
  int32_t s = 0;
  for (; s + VECTOR <= inputs; s += VECTOR) {
    v128_t sum = first ? wasm_f32x4_splat(0.0f) : wasm_v128_load(grad + s);
    const v128_t input = wasm_v128_load(in + s);
    for (int32_t r = 0; r < ROWS; ++r) {
      const v128_t old = wasm_v128_load(row[r] + s);
      sum = wasm_f32x4_add(sum, wasm_f32x4_mul(old, delta4[r]));
      wasm_v128_store(row[r] + s, updated_unit_weight<simd128::Lanes>(old, step4[r], input));
    }
    wasm_v128_store(grad + s, sum);
  }
  for (; s < inputs; ++s) {
    float sum = first ? 0.0f : grad[s];
    for (int32_t r = 0; r < ROWS; ++r) {
      sum = sum + row[r][s] * delta[r];
      update_unit_weights(row[r] + s, in + s, 1, step[r]);
    }
    grad[s] = sum;
  }
}

}  // namespace

// The inputs in step order, then groups of 4 outputs, up to 5 side by side.
void fc_forward_simd128(FcLayer& layer) {
  fc_inputs_by_step(layer);
  const int32_t groups = (layer.weights.height + VECTOR - 1) / VECTOR;
  for (int32_t g0 = 0; g0 < groups;) g0 += forward_next_groups(layer, g0, groups);
}

// The deltas by the reference's scalar expression and the inputs in step order, then the
// input gradient by step and the weights' update, 4 rows of the weights per walk, then
// single rows; the gradient moved to input_grad, and the velocities carried forward.
void fc_backward_update_simd128(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  fc_inputs_by_step(layer);
  const int32_t outputs = layer.weights.height;
  int32_t n = 0;
  for (; n + ROWS_TOGETHER <= outputs; n += ROWS_TOGETHER) backward_rows<ROWS_TOGETHER>(layer, n);
  for (; n < outputs; ++n) backward_rows<1>(layer, n);
  fc_input_grad_from_steps(layer);
  for (GradPair& g : layer.unit_grads) carry_velocity(g);
}
