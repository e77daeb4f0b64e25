// AVX-512F kernel deltas of the convolution: delta_k(u, v, z) = Σ input(i + u, j + v, z) ×
// next(i, j, k) over the outputs i outer, j inner, from +0 (the reference's x outer, y inner).
// The AVX2 pass's design with 16 lanes: kernel by kernel, the sums run over a list of
// (position, gradient) in that order, the gradient's nonzero values when every input is
// finite, every value otherwise; a picture's 15 (u, z) of a kernel row are one vector.
// docs/fast-paths.md derives both.
#include <algorithm>
#include <bit>
#include <utility>

#include "net/avx512_lanes.h"
#include "net/conv.h"
#include "net/conv_delta_list.h"
#include "net/conv_delta_scratch_avx2.h"

namespace {

using avx512::LANES;

// Sums taken together: the 5 kernel rows v by up to 2 vectors h of (u, z) lanes.
constexpr int32_t GROUP_VECTORS = 2;
constexpr auto GROUP_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW * GROUP_VECTORS>{};
constexpr auto ROW_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW>{};

// The nonzero values of next_by_column in the same order, compared unordered not-equal to 0
// (a NaN is listed, −0 is not), 16 at a time stored one after the other by a compressing
// store, which writes the chosen lanes alone, with their positions (moved as bits alike).
// (Compressing into a register and storing all 16 lanes measured slower.)
DeltaList nonzero_values(ConvLayer& layer) {
  const float* next = layer.next_by_column.data.get();
  const int32_t* position_of = layer.position_of_column.data();
  const int32_t plane = layer.next_by_column.width;
  int32_t* positions = layer.nonzero_positions.data();
  float* grads = layer.nonzero_grads.data.get();
  int32_t count = 0;
  for (int32_t t = 0; t < plane; t += LANES) {
    const __m512 g = _mm512_loadu_ps(next + t);
    const __mmask16 nonzero = _mm512_cmp_ps_mask(g, _mm512_setzero_ps(), _CMP_NEQ_UQ);
    const __m512 at = _mm512_castsi512_ps(_mm512_loadu_si512(position_of + t));
    _mm512_mask_compressstoreu_ps(grads + count, nonzero, g);
    _mm512_mask_compressstoreu_ps(positions + count, nonzero, at);
    count += std::popcount(static_cast<uint32_t>(nonzero));
  }
  return {positions, grads, count};
}

// The deltas of kernel k for vectors h0 .. h0 + VECTORS − 1 of every kernel row v: lane l of
// sum (v, h), number q = v × VECTORS + h, adds input(i + u, j + v, z) × next(i, j, k) for the
// listed (i, j) in order, with 16h + l = u × depth + z; lanes past the last pair are never
// stored. Each sum is named by a constant index (Q...), as in the AVX2 pass.
template <int32_t VECTORS, int32_t... Q>
void delta_sums(ConvLayer& layer, int32_t k, int32_t h0, DeltaList list,
                std::integer_sequence<int32_t, Q...>) {
  static_assert(sizeof...(Q) == CONV_WINDOW * VECTORS, "one sum per kernel row and vector");
  const int32_t depth = layer.input.depth;
  const int32_t pairs = CONV_WINDOW * depth;
  const int64_t row = int64_t{layer.input.width} * depth;
  const float* in = layer.input_by_position.data.get() + h0 * LANES;
  __m512 sums[] = {(static_cast<void>(Q), _mm512_setzero_ps())...};
  for (int32_t e = 0; e < list.count; ++e) {
    const __m512 g = _mm512_set1_ps(list.grads[e]);
    const float* at = in + list.positions[e];
    ((sums[Q] = _mm512_add_ps(sums[Q], _mm512_mul_ps(
          _mm512_loadu_ps(at + Q / VECTORS * row + Q % VECTORS * LANES), g))),
     ...);
  }
  const Tensor& kernel = layer.kernels[k];
  GradPair* deltas = layer.kernel_grads[k].data.get();
  const auto store = [&](int32_t q, __m512 sum) {
    float lanes[LANES];
    _mm512_storeu_ps(lanes, sum);
    const int32_t first = (h0 + q % VECTORS) * LANES;
    const int32_t count = std::min(LANES, pairs - first);
    int32_t u = first / depth, z = first % depth;
    for (int32_t l = 0; l < count; ++l) {
      deltas[index_of(kernel, u, q / VECTORS, z)].delta = lanes[l];
      if (++z == depth) z = 0, ++u;
    }
  };
  (store(Q, sums[Q]), ...);
}

}  // namespace

// As conv_kernel_deltas_avx2, with the AVX2 pass's scratch fillers: the nonzero values are
// listed only when every input is finite and at most half of the first kernel's values are
// nonzero.
void conv_kernel_deltas_avx512(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  conv_input_by_position_avx2(layer);
  bool sparse = conv_all_finite_avx2(in.data, int64_t{in.width} * in.height * in.depth);
  const int32_t plane = next.width * next.height;
  const int32_t vectors = (CONV_WINDOW * in.depth + LANES - 1) / LANES;
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    conv_transpose_plane_avx2(next.data.get() + int64_t{k} * plane, next.width, next.height,
                              layer.next_by_column.data.get());
    DeltaList list = every_value(layer);
    if (sparse) {
      list = nonzero_values(layer);
      if (k == 0 && !nonzero_list_pays(list.count, plane)) {
        sparse = false;
        list = every_value(layer);
      }
    }
    int32_t h0 = 0;
    for (; h0 + GROUP_VECTORS <= vectors; h0 += GROUP_VECTORS)
      delta_sums<GROUP_VECTORS>(layer, k, h0, list, GROUP_SUMS);
    if (h0 < vectors) delta_sums<1>(layer, k, h0, list, ROW_SUMS);
  }
}
