// AVX2 kernel deltas of the convolution: delta_k(u, v, z) = Σ input(i + u, j + v, z) ×
// next(i, j, k) over the outputs i outer, j inner, from +0 (the reference's x outer, y inner).
// Kernel by kernel, the sums run over a list of (position, gradient) in that order: the
// gradient's nonzero values when every input is finite, every value otherwise.
// docs/fast-paths.md derives both.
#include <immintrin.h>

#include <algorithm>
#include <utility>

#include "net/avx2_lanes.h"
#include "net/conv.h"
#include "net/conv_delta_list.h"
#include "net/conv_delta_scratch_avx2.h"

namespace {

using avx2::LANES;

// Sums taken together: the 5 kernel rows v by up to 2 vectors h of (u, z) lanes. 10 sums,
// the broadcast gradient and a product take 12 of the 16 registers.
constexpr int32_t GROUP_VECTORS = 2;
constexpr auto GROUP_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW * GROUP_VECTORS>{};
constexpr auto ROW_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW>{};

// For every 8-bit mask, the lanes it sets in ascending order, then the others, and how many it
// sets: the permutation that moves a vector's chosen lanes to its front.
struct CompressTable {
  alignas(32) int32_t order[256][LANES];
  int32_t count[256];
};

constexpr CompressTable make_compress_table() {
  CompressTable table{};
  for (int32_t mask = 0; mask < 256; ++mask) {
    int32_t n = 0;
    for (int32_t lane = 0; lane < LANES; ++lane)
      if ((mask >> lane & 1) != 0) table.order[mask][n++] = lane;
    table.count[mask] = n;
    for (int32_t lane = 0; lane < LANES; ++lane)
      if ((mask >> lane & 1) == 0) table.order[mask][n++] = lane;
  }
  return table;
}

constexpr CompressTable COMPRESS = make_compress_table();

// The nonzero values of next_by_column in the same order, compared unordered not-equal to 0
// (a NaN is listed, −0 is not), moved to the front of each 8 by their mask's permutation.
DeltaList nonzero_values(ConvLayer& layer) {
  const float* next = layer.next_by_column.data.get();
  const int32_t* position_of = layer.position_of_column.data();
  const int32_t plane = layer.next_by_column.width;
  int32_t* positions = layer.nonzero_positions.data();
  float* grads = layer.nonzero_grads.data.get();
  int32_t count = 0;
  for (int32_t t = 0; t < plane; t += LANES) {
    const __m256 g = _mm256_loadu_ps(next + t);
    const int32_t mask = _mm256_movemask_ps(_mm256_cmp_ps(g, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(COMPRESS.order[mask]));
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(position_of + t));
    _mm256_storeu_ps(grads + count, _mm256_permutevar8x32_ps(g, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(positions + count),
                        _mm256_permutevar8x32_epi32(at, order));
    count += COMPRESS.count[mask];
  }
  return {positions, grads, count};
}

// The deltas of kernel k for vectors h0 .. h0 + VECTORS − 1 of every kernel row v: lane l of
// sum (v, h), number q = v × VECTORS + h, adds input(i + u, j + v, z) × next(i, j, k) for the
// listed (i, j) in order, with 8h + l = u × depth + z. The 5 × depth (u, z) of row v are
// adjacent in input_by_position, a row of the input from row v + 1's; lanes past the last
// pair are never stored. Each sum is named by a constant index (Q...): GCC keeps an array
// that a loop variable indexes in memory and stores all of it at every step.
template <int32_t VECTORS, int32_t... Q>
void delta_sums(ConvLayer& layer, int32_t k, int32_t h0, DeltaList list,
                std::integer_sequence<int32_t, Q...>) {
  static_assert(sizeof...(Q) == CONV_WINDOW * VECTORS, "one sum per kernel row and vector");
  const int32_t depth = layer.input.depth;
  const int32_t pairs = CONV_WINDOW * depth;
  const int64_t row = int64_t{layer.input.width} * depth;
  const float* in = layer.input_by_position.data.get() + h0 * LANES;
  __m256 sums[] = {(static_cast<void>(Q), _mm256_setzero_ps())...};
  for (int32_t e = 0; e < list.count; ++e) {
    const __m256 g = _mm256_broadcast_ss(list.grads + e);
    const float* at = in + list.positions[e];
    ((sums[Q] = _mm256_add_ps(sums[Q], _mm256_mul_ps(
          _mm256_loadu_ps(at + Q / VECTORS * row + Q % VECTORS * LANES), g))),
     ...);
  }
  const Tensor& kernel = layer.kernels[k];
  GradPair* deltas = layer.kernel_grads[k].data.get();
  // Lane l of sum q is pair first + l, (u, z) stepped along without a division per lane.
  const auto store = [&](int32_t q, __m256 sum) {
    alignas(32) float lanes[LANES];
    _mm256_store_ps(lanes, sum);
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

// Kernel by kernel: the gradient's plane transposed to next_by_column, listed, and the
// deltas summed over the list, 2 vectors of (u, z) lanes at a time. The nonzero values are
// listed only when every input is finite (a product of ±0 and an infinity or a NaN is NaN)
// and at most half of the first kernel's values are nonzero (a denser list saves less than
// listing costs).
void conv_kernel_deltas_avx2(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  conv_input_by_position_avx2(layer);
  bool sparse = conv_all_finite_avx2(in.data, int64_t{in.width} * in.height * in.depth);
  const int32_t plane = next.width * next.height;
  const int32_t vectors = blocks_of(CONV_WINDOW * in.depth);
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
