// SIMD128 kernel deltas of the convolution: delta_k(u, v, z) = Σ input(i + u, j + v, z) ×
// next(i, j, k) over the outputs i outer, j inner, from +0 (the reference's x outer, y inner).
// Kernel by kernel, the sums run over a list of (position, gradient) in that order: the
// gradient's nonzero values when every input is finite, every value otherwise. The AVX2
// pass's algorithm with 4 lanes a vector; docs/fast-paths.md derives it.
#include <algorithm>
#include <bit>
#include <utility>

#include "net/conv.h"
#include "net/conv_delta_list.h"
#include "net/fast_layout.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::VECTOR;

// Sums taken together: the 5 kernel rows v by up to 2 vectors h of (u, z) lanes. 10 sums,
// the splat gradient and a product take 12 of the 16 registers of x86 (ARM has 32).
constexpr int32_t GROUP_VECTORS = 2;
constexpr auto GROUP_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW * GROUP_VECTORS>{};
constexpr auto ROW_SUMS = std::make_integer_sequence<int32_t, CONV_WINDOW>{};

// For every 4-bit mask, the bytes of the lanes it sets in ascending order, then of the
// others, and how many it sets: the swizzle that moves a vector's chosen lanes to its front.
struct CompressTable {
  alignas(16) uint8_t order[16][16];
  int32_t count[16];
};

constexpr CompressTable make_compress_table() {
  CompressTable table{};
  for (int32_t mask = 0; mask < 16; ++mask) {
    int32_t n = 0;
    const auto put = [&](int32_t lane) {
      for (int32_t b = 0; b < 4; ++b)
        table.order[mask][4 * n + b] = static_cast<uint8_t>(4 * lane + b);
      ++n;
    };
    for (int32_t lane = 0; lane < VECTOR; ++lane)
      if ((mask >> lane & 1) != 0) put(lane);
    table.count[mask] = n;
    for (int32_t lane = 0; lane < VECTOR; ++lane)
      if ((mask >> lane & 1) == 0) put(lane);
  }
  return table;
}

constexpr CompressTable COMPRESS = make_compress_table();

// True when no value is an infinity or a NaN (exponent bits all ones).
bool all_finite(const float* values, int64_t count) {
  const v128_t exponent = wasm_i32x4_splat(0x7F800000);
  v128_t special = wasm_i32x4_splat(0);
  int64_t e = 0;
  for (; e + VECTOR <= count; e += VECTOR)
    special = wasm_v128_or(
        special, wasm_i32x4_eq(wasm_v128_and(wasm_v128_load(values + e), exponent), exponent));
  bool finite = !wasm_v128_any_true(special);
  for (; e < count; ++e)
    finite = finite && (std::bit_cast<uint32_t>(values[e]) & 0x7F800000u) != 0x7F800000u;
  return finite;
}

// input_by_position from the input: input(x, y, z) at (y × W + x) × D + z.
void input_by_position(ConvLayer& layer) {
  const TensorView& in = layer.input;
  float* to = layer.input_by_position.data.get();
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t y = 0; y < in.height; ++y) {
      const float* from = in.data + index_of(in, 0, y, z);
      float* row = to + int64_t{y} * in.width * in.depth + z;
      for (int32_t x = 0; x < in.width; ++x) row[x * in.depth] = from[x];
    }
}

// to[x × height + y] = from[y × width + x] for a plane of width × height: 4 × 4 transposes,
// the last ones moved left and up to end at the plane's edges.
void transpose_plane(const float* from, int32_t width, int32_t height, float* to) {
  if (width < VECTOR || height < VECTOR) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        to[int64_t{x} * height + y] = from[int64_t{y} * width + x];
    return;
  }
  for (int32_t y0 = 0; y0 < height; y0 += VECTOR) {
    const int32_t y = std::min(y0, height - VECTOR);
    for (int32_t x0 = 0; x0 < width; x0 += VECTOR) {
      const int32_t x = std::min(x0, width - VECTOR);
      v128_t rows[VECTOR];
      for (int32_t r = 0; r < VECTOR; ++r)
        rows[r] = wasm_v128_load(from + int64_t{y + r} * width + x);
      simd128::transpose4(rows);
      for (int32_t c = 0; c < VECTOR; ++c)
        wasm_v128_store(to + int64_t{x + c} * height + y, rows[c]);
    }
  }
}

// The nonzero values of next_by_column in the same order, compared unordered not-equal to 0
// (a NaN is listed, −0 is not), moved to the front of each 4 by their mask's swizzle.
DeltaList nonzero_values(ConvLayer& layer) {
  const float* next = layer.next_by_column.data.get();
  const int32_t* position_of = layer.position_of_column.data();
  const int32_t plane = layer.next_by_column.width;
  int32_t* positions = layer.nonzero_positions.data();
  float* grads = layer.nonzero_grads.data.get();
  const v128_t zero = wasm_f32x4_splat(0.0f);
  int32_t count = 0;
  for (int32_t t = 0; t < plane; t += VECTOR) {
    const v128_t g = wasm_v128_load(next + t);
    const int32_t mask = static_cast<int32_t>(wasm_i32x4_bitmask(wasm_f32x4_ne(g, zero)));
    const v128_t order = wasm_v128_load(COMPRESS.order[mask]);
    wasm_v128_store(grads + count, wasm_i8x16_swizzle(g, order));
    wasm_v128_store(positions + count, wasm_i8x16_swizzle(wasm_v128_load(position_of + t), order));
    count += COMPRESS.count[mask];
  }
  return {positions, grads, count};
}

// The deltas of kernel k for vectors h0 .. h0 + VECTORS − 1 of every kernel row v: lane l of
// sum (v, h), number q = v × VECTORS + h, adds input(i + u, j + v, z) × next(i, j, k) for the
// listed (i, j) in order, with 4h + l = u × depth + z. The 5 × depth (u, z) of row v are
// adjacent in input_by_position, a row of the input from row v + 1's; lanes past the last
// pair are never stored. Each sum is named by a constant index (Q...), which keeps the sums
// in registers.
template <int32_t VECTORS, int32_t... Q>
void delta_sums(ConvLayer& layer, int32_t k, int32_t h0, DeltaList list,
                std::integer_sequence<int32_t, Q...>) {
  static_assert(sizeof...(Q) == CONV_WINDOW * VECTORS, "one sum per kernel row and vector");
  const int32_t depth = layer.input.depth;
  const int32_t pairs = CONV_WINDOW * depth;
  const int64_t row = int64_t{layer.input.width} * depth;
  const float* in = layer.input_by_position.data.get() + h0 * VECTOR;
  v128_t sums[] = {(static_cast<void>(Q), wasm_f32x4_splat(0.0f))...};
  for (int32_t e = 0; e < list.count; ++e) {
    const v128_t g = wasm_v128_load32_splat(list.grads + e);
    const float* at = in + list.positions[e];
    ((sums[Q] = wasm_f32x4_add(
          wasm_f32x4_mul(wasm_v128_load(at + Q / VECTORS * row + Q % VECTORS * VECTOR), g),
          sums[Q])),
     ...);
  }
  const Tensor& kernel = layer.kernels[k];
  GradPair* deltas = layer.kernel_grads[k].data.get();
  // Lane l of sum q is pair first + l, (u, z) stepped along without a division per lane.
  const auto store = [&](int32_t q, v128_t sum) {
    alignas(16) float lanes[VECTOR];
    wasm_v128_store(lanes, sum);
    const int32_t first = (h0 + q % VECTORS) * VECTOR;
    const int32_t count = std::min(VECTOR, pairs - first);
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
void conv_kernel_deltas_simd128(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  input_by_position(layer);
  bool sparse = all_finite(in.data, int64_t{in.width} * in.height * in.depth);
  const int32_t plane = next.width * next.height;
  const int32_t vectors = (CONV_WINDOW * in.depth + VECTOR - 1) / VECTOR;
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    transpose_plane(next.data.get() + int64_t{k} * plane, next.width, next.height,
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
