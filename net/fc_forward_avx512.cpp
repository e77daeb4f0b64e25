// AVX-512F forward pass of the fully connected layer: for each output n, sum = +0, then
// sum += input(m) × w(m, n) step by step in the reference's order (x outer, z inner), and
// output[n] = fc_sigmoid(sum). Lanes are outputs, 16 a vector; each lane is one output's sum.
// docs/fast-paths.md derives it.
#include <algorithm>

#include "net/avx512_lanes.h"
#include "net/fast_layout.h"
#include "net/fc.h"

namespace {

using avx512::LANES;

constexpr int32_t GROUPS_TOGETHER = 3;  // groups of outputs summed side by side
constexpr int32_t QUARTER = 4;          // outputs a last group of 128-bit lanes takes

// rows[r] lane c becomes rows[c] lane r. Moves bits only.
inline void transpose16(__m512 rows[LANES]) {
  __m512 t[LANES], u[LANES];
  for (int32_t i = 0; i < LANES; i += 2) {
    t[i] = _mm512_unpacklo_ps(rows[i], rows[i + 1]);
    t[i + 1] = _mm512_unpackhi_ps(rows[i], rows[i + 1]);
  }
  // u[4i + m], 128-bit lane c: column 4c + m of rows 4i .. 4i + 3.
  for (int32_t i = 0; i < LANES; i += 4) {
    u[i] = _mm512_shuffle_ps(t[i], t[i + 2], 0x44);
    u[i + 1] = _mm512_shuffle_ps(t[i], t[i + 2], 0xEE);
    u[i + 2] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0x44);
    u[i + 3] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
  }
  for (int32_t m = 0; m < 4; ++m) {
    const __m512 even_a = _mm512_shuffle_f32x4(u[m], u[4 + m], 0x88);
    const __m512 odd_a = _mm512_shuffle_f32x4(u[m], u[4 + m], 0xDD);
    const __m512 even_b = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0x88);
    const __m512 odd_b = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0xDD);
    rows[m] = _mm512_shuffle_f32x4(even_a, even_b, 0x88);
    rows[4 + m] = _mm512_shuffle_f32x4(odd_a, odd_b, 0x88);
    rows[8 + m] = _mm512_shuffle_f32x4(even_a, even_b, 0xDD);
    rows[12 + m] = _mm512_shuffle_f32x4(odd_a, odd_b, 0xDD);
  }
}

// A group's sums: 16 outputs in a 512-bit vector, or up to 4 in a 128-bit one.
struct GroupSums {
  int32_t n0, rows;
  __m512 wide;
  __m128 narrow;
};

// Steps s .. s + 15 of a group, from its rows' weights at `from` on (s, or earlier for a last
// partial block: then only the steps from `first` on are added). Lane n adds
// input(step) × w(m, n), step after step. A group of up to 4 outputs transposes within the
// 128-bit lanes: lane c of vector m holds step 4c + m, so no shuffle crosses lanes.
template <bool NARROW>
inline void add_steps(const FcLayer& layer, int32_t from, int32_t first, GroupSums& group) {
  const int32_t inputs = layer.weights.width;
  const float* row0 = layer.weights.data.get() + int64_t{group.n0} * inputs + from;
  const float* in = layer.input.data;
  const int32_t* input_of = layer.input_of_step.data() + from;
  __m512 block[LANES];
  for (int32_t r = 0; r < (NARROW ? QUARTER : LANES); ++r)
    block[r] = r < group.rows ? _mm512_loadu_ps(row0 + int64_t{r} * inputs) : _mm512_setzero_ps();
  if constexpr (NARROW) {
    const __m512 t0 = _mm512_unpacklo_ps(block[0], block[1]);
    const __m512 t1 = _mm512_unpackhi_ps(block[0], block[1]);
    const __m512 t2 = _mm512_unpacklo_ps(block[2], block[3]);
    const __m512 t3 = _mm512_unpackhi_ps(block[2], block[3]);
    const __m512 p0 = _mm512_shuffle_ps(t0, t2, 0x44), p1 = _mm512_shuffle_ps(t0, t2, 0xEE);
    const __m512 p2 = _mm512_shuffle_ps(t1, t3, 0x44), p3 = _mm512_shuffle_ps(t1, t3, 0xEE);
    const __m128 w[LANES] = {
        _mm512_castps512_ps128(p0),   _mm512_castps512_ps128(p1),
        _mm512_castps512_ps128(p2),   _mm512_castps512_ps128(p3),
        _mm512_extractf32x4_ps(p0, 1), _mm512_extractf32x4_ps(p1, 1),
        _mm512_extractf32x4_ps(p2, 1), _mm512_extractf32x4_ps(p3, 1),
        _mm512_extractf32x4_ps(p0, 2), _mm512_extractf32x4_ps(p1, 2),
        _mm512_extractf32x4_ps(p2, 2), _mm512_extractf32x4_ps(p3, 2),
        _mm512_extractf32x4_ps(p0, 3), _mm512_extractf32x4_ps(p1, 3),
        _mm512_extractf32x4_ps(p2, 3), _mm512_extractf32x4_ps(p3, 3)};
    for (int32_t q = first; q < LANES; ++q)
      group.narrow = _mm_add_ps(group.narrow, _mm_mul_ps(_mm_set1_ps(in[input_of[q]]), w[q]));
  } else {
    transpose16(block);
    for (int32_t q = first; q < LANES; ++q)
      group.wide = _mm512_add_ps(group.wide, _mm512_mul_ps(_mm512_set1_ps(in[input_of[q]]), block[q]));
  }
}

// GROUPS groups of outputs from output n0, the last of up to 4 outputs when NARROW_LAST,
// summed side by side over every step; a last partial block of steps is moved back to end at
// the last step, its first steps left out.
template <int GROUPS, bool NARROW_LAST>
void forward_groups(FcLayer& layer, int32_t n0) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  GroupSums groups[GROUPS];
  for (int32_t g = 0; g < GROUPS; ++g)
    groups[g] = {n0 + g * LANES, std::min(LANES, outputs - n0 - g * LANES), _mm512_setzero_ps(),
                 _mm_setzero_ps()};
  const auto add_block = [&](int32_t from, int32_t first) {
    for (int32_t g = 0; g < GROUPS; ++g)
      if (NARROW_LAST && g == GROUPS - 1)
        add_steps<true>(layer, from, first, groups[g]);
      else
        add_steps<false>(layer, from, first, groups[g]);
  };
  int32_t s = 0;
  for (; s + LANES <= inputs; s += LANES) add_block(s, 0);
  if (s < inputs) add_block(inputs - LANES, s - (inputs - LANES));

  for (const GroupSums& g : groups) {
    float sums[LANES];
    if (NARROW_LAST && &g == &groups[GROUPS - 1])
      _mm_storeu_ps(sums, g.narrow);
    else
      _mm512_storeu_ps(sums, g.wide);
    for (int32_t l = 0; l < g.rows; ++l) {
      layer.pre_activation[g.n0 + l] = sums[l];
      layer.output.data[g.n0 + l] = fc_sigmoid(sums[l]);
    }
  }
}

// Up to 3 groups from output n0 side by side; returns the outputs they took.
template <bool NARROW_LAST>
int32_t forward_some(FcLayer& layer, int32_t n0, int32_t groups) {
  switch (std::min(groups, GROUPS_TOGETHER)) {
    case 1:
      forward_groups<1, NARROW_LAST>(layer, n0);
      return LANES;
    case 2:
      forward_groups<2, NARROW_LAST>(layer, n0);
      return 2 * LANES;
    default:
      forward_groups<3, NARROW_LAST>(layer, n0);
      return 3 * LANES;
  }
}

}  // namespace

// Groups of 16 outputs, up to 3 summed side by side; a last group of 4 outputs or fewer takes
// 128-bit lanes. Up to 8 outputs, or fewer than 16 steps, take the AVX2 pass: a block of 8
// outputs transposes in fewer shuffles than one of 16 with half its rows zeros (0.80 against
// 1.03 us at 5 outputs).
void fc_forward_avx512(FcLayer& layer) {
  const int32_t outputs = layer.weights.height;
  if (outputs <= FAST_LANES || layer.weights.width < LANES) {
    fc_forward_avx2(layer);
    return;
  }
  for (int32_t n0 = 0; n0 < outputs;) {
    const int32_t groups = (outputs - n0 + LANES - 1) / LANES;
    const bool narrow_last = groups <= GROUPS_TOGETHER && (outputs - n0) % LANES != 0 &&
                             (outputs - n0) % LANES <= QUARTER;
    n0 += narrow_last ? forward_some<true>(layer, n0, groups) : forward_some<false>(layer, n0, groups);
  }
}
