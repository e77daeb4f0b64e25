// AVX2 fast paths of the fully connected layer. Every lane is one of the reference's sums or
// elementwise updates and receives its operations in the reference's order; docs/fast-paths.md
// derives each lane axis. The exponential stays one scalar fc_sigmoid call per output.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/fc.h"
#include "net/fc_scratch.h"
#include "net/update.h"

namespace {

using avx2::LANES;

constexpr int32_t GROUPS_TOGETHER = 4;  // forward: groups of 8 outputs summed side by side
constexpr int32_t ROWS_TOGETHER = 4;    // backward: rows of the weights per walk over the steps

// Depth 8 and at least 8 columns: the tensors' order (x fastest, then y, then z) and the
// steps' order (z fastest, then y, then x) swap x and z, so an 8 × 8 transpose moves columns
// x .. x + 7 of row y in all 8 planes to the 8 steps of each of those 8 positions, and back.
// A last partial block of a row is moved left to end at the last column. Other shapes go
// element by element.
bool moves_by_transposes(const TensorView& in) { return in.depth == LANES && in.width >= LANES; }

// TO_STEPS: from the tensors' order to the steps' order; else the other way.
template <bool TO_STEPS>
void move_by_transposes(const TensorView& in, const float* from, float* to) {
  const int64_t plane = int64_t{in.width} * in.height;   // z + 1 in the tensor
  const int64_t position = int64_t{in.height} * in.depth;  // x + 1 in the steps
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x0 = 0; x0 < in.width; x0 += LANES) {
      const int32_t x = x0 + LANES <= in.width ? x0 : in.width - LANES;
      const float* source = from + (TO_STEPS ? index_of(in, x, y, 0) : fc_step(in, x, y, 0));
      float* target = to + (TO_STEPS ? fc_step(in, x, y, 0) : index_of(in, x, y, 0));
      const int64_t source_stride = TO_STEPS ? plane : position;
      const int64_t target_stride = TO_STEPS ? position : plane;
      __m256 block[LANES];
      for (int32_t r = 0; r < LANES; ++r) block[r] = _mm256_loadu_ps(source + r * source_stride);
      avx2::transpose8(block);
      for (int32_t r = 0; r < LANES; ++r) _mm256_storeu_ps(target + r * target_stride, block[r]);
    }
}

// Steps s0 .. s0 + count − 1 of outputs n0 .. n0 + 7 into `acc`: the first `rows` rows are
// outputs, each row's weights of those steps one load (the rest zeros); transposed in
// registers they give each step's weights of the outputs, and lane n adds input × w(m, n)
// step by step. Up to 4 rows take the 128-bit half: 4 × 4 transposes within the halves, the
// upper half of each the last 4 steps, so no shuffle crosses halves. DEPTH8: the input has
// depth 8, so the 8 steps are the 8 planes of one position.
template <bool DEPTH8, bool PARTIAL, bool HALF>
inline void add_steps(const FcLayer& layer, int32_t n0, int32_t rows, int32_t s0, int32_t count,
                      __m256& acc) {
  const int32_t inputs = layer.weights.width;
  const float* from = layer.weights.data.get() + int64_t{n0} * inputs + s0;
  const __m256i steps = PARTIAL ? avx2::lanes_below(count) : _mm256_setzero_si256();
  __m256 block[LANES];
  for (int32_t r = 0; r < (HALF ? 4 : LANES); ++r) {
    const float* row = from + int64_t{r} * inputs;
    block[r] = r >= rows  ? _mm256_setzero_ps()
               : PARTIAL ? _mm256_maskload_ps(row, steps)
                         : _mm256_loadu_ps(row);
  }
  const float* in = layer.input.data;
  const int32_t* input_of = layer.input_of_step.data() + s0;
  const int64_t plane = int64_t{layer.input.width} * layer.input.height;
  const auto input = [&](int32_t q) {
    return DEPTH8 ? in + input_of[0] + q * plane : in + input_of[q];
  };
  if constexpr (HALF) {
    const __m256 t0 = _mm256_unpacklo_ps(block[0], block[1]);
    const __m256 t1 = _mm256_unpackhi_ps(block[0], block[1]);
    const __m256 t2 = _mm256_unpacklo_ps(block[2], block[3]);
    const __m256 t3 = _mm256_unpackhi_ps(block[2], block[3]);
    const __m256 pairs[4] = {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xEE),
                             _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xEE)};
    __m128 sum = _mm256_castps256_ps128(acc);
    for (int32_t q = 0; q < (PARTIAL ? count : LANES); ++q) {
      const __m128 w =
          q < 4 ? _mm256_castps256_ps128(pairs[q]) : _mm256_extractf128_ps(pairs[q - 4], 1);
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_broadcast_ss(input(q)), w));
    }
    acc = _mm256_zextps128_ps256(sum);
  } else {
    avx2::transpose8(block);
    for (int32_t q = 0; q < (PARTIAL ? count : LANES); ++q)
      acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_broadcast_ss(input(q)), block[q]));
  }
}

// add_steps for group g of the outputs: rows of 4 or fewer take the 128-bit half.
template <bool DEPTH8, bool PARTIAL>
inline void add_group_steps(const FcLayer& layer, int32_t n0, int32_t rows, int32_t s0,
                            int32_t count, __m256& acc) {
  if (rows <= 4)
    add_steps<DEPTH8, PARTIAL, true>(layer, n0, rows, s0, count, acc);
  else
    add_steps<DEPTH8, PARTIAL, false>(layer, n0, rows, s0, count, acc);
}

// Weighted sums of outputs 8·g0 .. 8·(g0 + GROUPS) − 1: lanes are outputs n. Each lane adds
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner: 8 steps at a time.
template <int GROUPS, bool DEPTH8>
void forward_groups(FcLayer& layer, int32_t g0) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  int32_t rows[GROUPS];
  for (int32_t g = 0; g < GROUPS; ++g) {
    const int32_t left = outputs - (g0 + g) * LANES;
    rows[g] = left < LANES ? left : LANES;
  }

  __m256 acc[GROUPS];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  int32_t s0 = 0;
  for (; s0 + LANES <= inputs; s0 += LANES)
    for (int32_t g = 0; g < GROUPS; ++g)
      add_group_steps<DEPTH8, false>(layer, (g0 + g) * LANES, rows[g], s0, LANES, acc[g]);
  if (s0 < inputs)
    for (int32_t g = 0; g < GROUPS; ++g)
      add_group_steps<false, true>(layer, (g0 + g) * LANES, rows[g], s0, inputs - s0, acc[g]);

  for (int32_t g = 0; g < GROUPS; ++g) {
    alignas(32) float sums[LANES];
    _mm256_store_ps(sums, acc[g]);
    for (int32_t l = 0; l < rows[g]; ++l) {
      const int32_t n = (g0 + g) * LANES + l;
      layer.pre_activation[n] = sums[l];
      layer.output.data[n] = fc_sigmoid(sums[l]);
    }
  }
}

// The rows of the weights a walk takes, with their deltas and step factors as vectors.
template <int ROWS>
struct WeightRows {
  float* row[ROWS];
  __m256 delta[ROWS];
  __m256 step[ROWS];
};

// One block of 8 steps from s (PARTIAL: the lanes of `last`) through `rows`: lanes are steps.
// The input gradient adds w(m, n) × delta[n] row after row, n ascending as the reference's
// outer loop over n does, from +0 (`first`) or from the sums of the rows before. Each weight
// so read is also updated, by the update's expressions on that old value, and stored back.
template <int ROWS, bool PARTIAL>
inline void backward_block(const WeightRows<ROWS>& rows, bool first, float* grad,
                           const float* in, int32_t s, __m256i last) {
  const auto load = [&](const float* at) {
    return PARTIAL ? _mm256_maskload_ps(at, last) : _mm256_loadu_ps(at);
  };
  const auto store = [&](float* at, __m256 v) {
    if (PARTIAL)
      _mm256_maskstore_ps(at, last, v);
    else
      _mm256_storeu_ps(at, v);
  };
  __m256 sum = first ? _mm256_setzero_ps() : load(grad + s);
  const __m256 input = load(in + s);
  for (int32_t r = 0; r < ROWS; ++r) {
    const __m256 old = load(rows.row[r] + s);
    sum = _mm256_add_ps(sum, _mm256_mul_ps(old, rows.delta[r]));
    store(rows.row[r] + s, updated_unit_weight<avx2::Lanes>(old, rows.step[r], input));
  }
  store(grad + s, sum);
}

// Rows n0 .. n0 + ROWS − 1 over every step. Taking several rows per walk keeps the input
// gradient's partial sums in registers between them; 4 rows' deltas and step factors fit.
template <int ROWS>
void backward_rows(FcLayer& layer, int32_t n0) {
  const int32_t inputs = layer.weights.width;
  WeightRows<ROWS> rows;
  for (int32_t r = 0; r < ROWS; ++r) {
    const GradPair& g = layer.unit_grads[n0 + r];
    rows.row[r] = layer.weights.data.get() + int64_t{n0 + r} * inputs;
    rows.delta[r] = _mm256_set1_ps(g.delta);
    rows.step[r] = _mm256_set1_ps(unit_step(g));
  }
  float* grad = layer.grad_by_step.data();
  const float* in = layer.input_by_step.data();
  const bool first = n0 == 0;
  const __m256i unused = _mm256_setzero_si256();
  int32_t s = 0;
  for (; s + LANES <= inputs; s += LANES)
    backward_block<ROWS, false>(rows, first, grad, in, s, unused);
  if (s < inputs)
    backward_block<ROWS, true>(rows, first, grad, in, s, avx2::lanes_below(inputs - s));
}


// Up to 4 groups of outputs from group g0, summed side by side; returns how many.
template <bool DEPTH8>
int32_t forward_next_groups(FcLayer& layer, int32_t g0, int32_t groups) {
  switch (groups - g0 < GROUPS_TOGETHER ? groups - g0 : GROUPS_TOGETHER) {
    case 1:
      forward_groups<1, DEPTH8>(layer, g0);
      return 1;
    case 2:
      forward_groups<2, DEPTH8>(layer, g0);
      return 2;
    case 3:
      forward_groups<3, DEPTH8>(layer, g0);
      return 3;
    default:
      forward_groups<4, DEPTH8>(layer, g0);
      return 4;
  }
}

}  // namespace

void fc_inputs_by_step_avx2(FcLayer& layer) {
  if (moves_by_transposes(layer.input))
    move_by_transposes<true>(layer.input, layer.input.data, layer.input_by_step.data());
  else
    fc_inputs_by_step(layer);
}

void fc_input_grad_from_steps_avx2(FcLayer& layer) {
  if (moves_by_transposes(layer.input))
    move_by_transposes<false>(layer.input, layer.grad_by_step.data(),
                              layer.input_grad.data.get());
  else
    fc_input_grad_from_steps(layer);
}

void fc_forward_avx2(FcLayer& layer) {
  const int32_t groups = blocks_of(layer.weights.height);
  const bool depth8 = layer.input.depth == LANES;
  for (int32_t g0 = 0; g0 < groups;)
    g0 += depth8 ? forward_next_groups<true>(layer, g0, groups)
                 : forward_next_groups<false>(layer, g0, groups);
}

// The deltas by the reference's scalar expression and the inputs in step order, then the
// input gradient by step and the weights' update, 4 rows of the weights per walk, then
// single rows; the gradient moved to input_grad, and the velocities carried forward.
void fc_backward_update_avx2(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  fc_inputs_by_step_avx2(layer);
  const int32_t outputs = layer.weights.height;
  int32_t n = 0;
  for (; n + ROWS_TOGETHER <= outputs; n += ROWS_TOGETHER) backward_rows<ROWS_TOGETHER>(layer, n);
  for (; n < outputs; ++n) backward_rows<1>(layer, n);
  fc_input_grad_from_steps_avx2(layer);
  for (GradPair& g : layer.unit_grads) carry_velocity(g);
}
