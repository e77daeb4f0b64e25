// AVX2 kernel deltas of the convolution: delta_k(u, v, z) = Σ input(i + u, j + v, z) ×
// next(i, j, k) over the outputs i outer, j inner, from +0 (the reference's x outer, y inner).
// Kernel by kernel, the sums run over a list of (position, gradient) in that order: the
// gradient's nonzero values when every input is finite, every value otherwise.
// docs/fast-paths.md derives both.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "net/avx2_lanes.h"
#include "net/conv.h"

namespace {

using avx2::LANES;

// Sums taken together: the 5 kernel rows v by up to 2 vectors h of (u, z) lanes. 10 sums,
// the broadcast gradient and a product take 12 of the 16 registers.
constexpr int32_t GROUP_VECTORS = 2;
constexpr auto GROUP_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW * GROUP_VECTORS>{};
constexpr auto ROW_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW>{};

// The depth whose input is interleaved by permutes: a picture's red, green and blue.
constexpr int32_t RGB_DEPTH = 3;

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

// The gradients a kernel's sums run over, in order, and the input_by_position index of
// input (i, j, 0) for each.
struct DeltaList {
  const int32_t* positions;
  const float* grads;
  int32_t count;
};

// True when no value is an infinity or a NaN (exponent bits all ones).
bool all_finite(const float* values, int64_t count) {
  const __m256 exponent = _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000));
  __m256 special = _mm256_setzero_ps();
  int64_t e = 0;
  for (; e + LANES <= count; e += LANES) {
    const __m256 bits = _mm256_and_ps(_mm256_loadu_ps(values + e), exponent);
    special = _mm256_or_ps(special, _mm256_cmp_ps(bits, exponent, _CMP_EQ_OQ));
  }
  bool finite = _mm256_movemask_ps(special) == 0;
  for (; e < count; ++e)
    finite = finite && (std::bit_cast<uint32_t>(values[e]) & 0x7F800000u) != 0x7F800000u;
  return finite;
}

// 8 elements of a row of input_by_position from the three planes' vectors a, b, c: lanes
// B_LANES of b, C_LANES of c and the others of a, each from the lane its index names.
template <int B_LANES, int C_LANES>
__m256 interleaved(__m256 a, __m256 b, __m256 c, __m256i from_a, __m256i from_b, __m256i from_c) {
  const __m256 ab = _mm256_blend_ps(_mm256_permutevar8x32_ps(a, from_a),
                                    _mm256_permutevar8x32_ps(b, from_b), B_LANES);
  return _mm256_blend_ps(ab, _mm256_permutevar8x32_ps(c, from_c), C_LANES);
}

// input_by_position from the input: the channel innermost. For 3 channels, 8 columns of a row
// at a time: element 8o + l of the 24 is column (8o + l) / 3 of plane (8o + l) % 3, moved by
// permutes and blends (moves of bits); a last partial block is moved left.
void input_by_position(ConvLayer& layer) {
  const TensorView& in = layer.input;
  float* to = layer.input_by_position.data.get();
  if (in.depth != RGB_DEPTH || in.width < LANES) {
    for (int32_t z = 0; z < in.depth; ++z)
      for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x)
          to[(int64_t{y} * in.width + x) * in.depth + z] = in.data[index_of(in, x, y, z)];
    return;
  }
  const __m256i a0 = _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 2, 0);
  const __m256i b0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 0, 0, 2);
  const __m256i c0 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 0, 0);
  const __m256i a1 = _mm256_setr_epi32(0, 3, 0, 0, 4, 0, 0, 5);
  const __m256i b1 = _mm256_setr_epi32(0, 0, 3, 0, 0, 4, 0, 0);
  const __m256i c1 = _mm256_setr_epi32(2, 0, 0, 3, 0, 0, 4, 0);
  const __m256i a2 = _mm256_setr_epi32(0, 0, 6, 0, 0, 7, 0, 0);
  const __m256i b2 = _mm256_setr_epi32(5, 0, 0, 6, 0, 0, 7, 0);
  const __m256i c2 = _mm256_setr_epi32(0, 5, 0, 0, 6, 0, 0, 7);
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x0 = 0; x0 < in.width; x0 += LANES) {
      const int32_t x = std::min(x0, in.width - LANES);
      const __m256 a = _mm256_loadu_ps(in.data + index_of(in, x, y, 0));
      const __m256 b = _mm256_loadu_ps(in.data + index_of(in, x, y, 1));
      const __m256 c = _mm256_loadu_ps(in.data + index_of(in, x, y, 2));
      float* row = to + (int64_t{y} * in.width + x) * RGB_DEPTH;
      _mm256_storeu_ps(row, interleaved<0x92, 0x24>(a, b, c, a0, b0, c0));
      _mm256_storeu_ps(row + LANES, interleaved<0x24, 0x49>(a, b, c, a1, b1, c1));
      _mm256_storeu_ps(row + 2 * LANES, interleaved<0x49, 0x92>(a, b, c, a2, b2, c2));
    }
}

// to[x × height + y] = from[y × width + x] for a plane of width × height: 8 × 8 transposes,
// the last ones moved left and up to end at the plane's edges.
void transpose_plane(const float* from, int32_t width, int32_t height, float* to) {
  if (width < LANES || height < LANES) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        to[int64_t{x} * height + y] = from[int64_t{y} * width + x];
    return;
  }
  for (int32_t y0 = 0; y0 < height; y0 += LANES) {
    const int32_t y = std::min(y0, height - LANES);
    for (int32_t x0 = 0; x0 < width; x0 += LANES) {
      const int32_t x = std::min(x0, width - LANES);
      __m256 rows[LANES];
      for (int32_t r = 0; r < LANES; ++r)
        rows[r] = _mm256_loadu_ps(from + int64_t{y + r} * width + x);
      avx2::transpose8(rows);
      for (int32_t c = 0; c < LANES; ++c)
        _mm256_storeu_ps(to + int64_t{x + c} * height + y, rows[c]);
    }
  }
}

// Every value of next_by_column, in its order (i outer, j inner).
DeltaList every_value(const ConvLayer& layer) {
  return {layer.position_of_column.data(), layer.next_by_column.data.get(),
          layer.output.width * layer.output.height};
}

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
  input_by_position(layer);
  bool sparse = all_finite(in.data, int64_t{in.width} * in.height * in.depth);
  const int32_t plane = next.width * next.height;
  const int32_t vectors = blocks_of(CONV_WINDOW * in.depth);
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    transpose_plane(next.data.get() + int64_t{k} * plane, next.width, next.height,
                    layer.next_by_column.data.get());
    DeltaList list = every_value(layer);
    if (sparse) {
      list = nonzero_values(layer);
      if (k == 0 && 2 * list.count > plane) {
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
