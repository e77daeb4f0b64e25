// AVX-512F backward pass of the fully connected layer joined to its update: the AVX2 pass
// with 16 lanes. Lanes are steps; each lane's input gradient adds w(m, n) × delta[n] row
// after row, n ascending, from +0, and each weight so read is updated by the update's
// expressions on that old value. docs/fast-paths.md derives it.
#include "net/avx512_lanes.h"
#include "net/fc.h"
#include "net/fc_scratch.h"
#include "net/update.h"

namespace {

using avx512::LANES;

constexpr int32_t ROWS_TOGETHER = 4;  // rows of the weights per walk over the steps

struct Lanes {
  using V = __m512;
  static V splat(float value) { return _mm512_set1_ps(value); }
  static V add(V a, V b) { return _mm512_add_ps(a, b); }
  static V sub(V a, V b) { return _mm512_sub_ps(a, b); }
  static V mul(V a, V b) { return _mm512_mul_ps(a, b); }
};

// Rows n0 .. n0 + ROWS − 1 over every step, 16 steps at a time: the input gradient's partial
// sums stay in registers between the rows of a walk.
template <int ROWS>
void backward_rows(FcLayer& layer, int32_t n0) {
  const int32_t inputs = layer.weights.width;
  float* row[ROWS];
  __m512 delta[ROWS], step[ROWS];
  for (int32_t r = 0; r < ROWS; ++r) {
    const GradPair& g = layer.unit_grads[n0 + r];
    row[r] = layer.weights.data.get() + int64_t{n0 + r} * inputs;
    delta[r] = _mm512_set1_ps(g.delta);
    step[r] = _mm512_set1_ps(unit_step(g));
  }
  float* grad = layer.grad_by_step.data();
  const float* in = layer.input_by_step.data();
  for (int32_t s = 0; s < inputs; s += LANES) {
    __m512 sum = n0 == 0 ? _mm512_setzero_ps() : _mm512_loadu_ps(grad + s);
    const __m512 input = _mm512_loadu_ps(in + s);
    for (int32_t r = 0; r < ROWS; ++r) {
      const __m512 old = _mm512_loadu_ps(row[r] + s);
      sum = _mm512_add_ps(sum, _mm512_mul_ps(old, delta[r]));
      _mm512_storeu_ps(row[r] + s, updated_unit_weight<Lanes>(old, step[r], input));
    }
    _mm512_storeu_ps(grad + s, sum);
  }
}

}  // namespace

// As fc_backward_update_avx2, 4 rows of the weights per walk, then single rows. A step count
// that is not a multiple of 16 takes the AVX2 pass: the update cannot recompute lanes.
void fc_backward_update_avx512(FcLayer& layer, const Tensor& next) {
  if (layer.weights.width % LANES != 0) {
    fc_backward_update_avx2(layer, next);
    return;
  }
  fc_unit_deltas(layer, next);
  fc_inputs_by_step_avx2(layer);
  const int32_t outputs = layer.weights.height;
  int32_t n = 0;
  for (; n + ROWS_TOGETHER <= outputs; n += ROWS_TOGETHER) backward_rows<ROWS_TOGETHER>(layer, n);
  for (; n < outputs; ++n) backward_rows<1>(layer, n);
  fc_input_grad_from_steps_avx2(layer);
  for (GradPair& g : layer.unit_grads) carry_velocity(g);
}
