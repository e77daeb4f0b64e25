// WebAssembly SIMD128 fast paths of the convolution layer: the AVX2 paths' lane axes and
// passes with 4 lanes a vector (the input gradient and the dense kernel deltas in blocks of 8
// lanes, two vectors).
// Every lane is one of the reference's sums and receives that sum's products in the
// reference's order; docs/fast-paths.md derives each lane axis. Kernel weights are read
// from kernels_by_step, refreshed at the start of each pass.
#include <algorithm>
#include <bit>
#include <utility>

#include "net/conv.h"
#include "net/conv_scratch.h"
#include "net/picture_shape.h"
#include "net/update.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::Block;
using simd128::LANES;
using simd128::VECTOR;

// Input-gradient accumulators: blocks of 8 columns by channels, taken together so that a
// step's loads and broadcasts serve several sums.
constexpr int32_t GROUP_BLOCKS = 2;
constexpr int32_t GROUP_CHANNELS = 3;

// Forward tiles: up to 4 vectors of 4 output columns by 2 kernels, 8 accumulators; each
// step's weight splats serve every vector of the tile and each input load both kernels.
constexpr int32_t TILE_VECTORS = 4;
constexpr int32_t TILE_KERNELS = 2;

// Outputs x0 .. x0 + 4·VECTORS − 1 of row y for kernels k0 .. k0 + KERNELS − 1: lanes are
// output columns, one accumulator per (vector, kernel). Step s adds input(x + i, y + j, z) ×
// K_k(i, j, z), the steps in the reference's order, i outer, z inner; each weight is splat
// once a step for the whole tile. With `rectified`, the rectifier's values of each vector go
// there as it is stored.
template <int VECTORS, int KERNELS>
void forward_tile(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, int32_t k0) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* w = layer.kernels_by_step.data.get() + k0;
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, k0);

  v128_t acc[VECTORS][KERNELS];
  for (auto& vector : acc)
    for (v128_t& a : vector) a = wasm_f32x4_splat(0.0f);
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    v128_t weight[KERNELS];
    for (int32_t k = 0; k < KERNELS; ++k) weight[k] = wasm_v128_load32_splat(w + k);
    for (int32_t v = 0; v < VECTORS; ++v) {
      const v128_t x = wasm_v128_load(from + v * VECTOR);
      for (int32_t k = 0; k < KERNELS; ++k)
        acc[v][k] = wasm_f32x4_add(acc[v][k], wasm_f32x4_mul(x, weight[k]));
    }
  }
  for (int32_t k = 0; k < KERNELS; ++k)
    for (int32_t v = 0; v < VECTORS; ++v) wasm_v128_store(to + k * plane + v * VECTOR, acc[v][k]);
  if (rectified != nullptr) {
    float* rectified_to = rectified + (to - out.data.get());
    for (int32_t k = 0; k < KERNELS; ++k)
      for (int32_t v = 0; v < VECTORS; ++v)
        wasm_v128_store(rectified_to + k * plane + v * VECTOR, simd128::rectified(acc[v][k]));
  }
}

// `vectors` (1 .. TILE_VECTORS) adjacent vectors from column x0, every kernel.
void forward_vectors(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, int32_t vectors) {
  static_assert(TILE_VECTORS == 4, "one case per tile width");
  for (int32_t k0 = 0; k0 < CONV_KERNELS; k0 += TILE_KERNELS) switch (vectors) {
      case 1:
        forward_tile<1, TILE_KERNELS>(layer, rectified, x0, y, k0);
        break;
      case 2:
        forward_tile<2, TILE_KERNELS>(layer, rectified, x0, y, k0);
        break;
      case 3:
        forward_tile<3, TILE_KERNELS>(layer, rectified, x0, y, k0);
        break;
      default:
        forward_tile<4, TILE_KERNELS>(layer, rectified, x0, y, k0);
        break;
    }
}

// Outputs 0 .. count − 1 of row y (count < 4) for all 8 kernels, through buffers.
void forward_narrow_row(ConvLayer& layer, float* rectified, int32_t y, int32_t count) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, 0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* w = layer.kernels_by_step.data.get();
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  const int64_t first = index_of(out, 0, y, 0);

  v128_t acc[CONV_KERNELS];
  for (v128_t& a : acc) a = wasm_f32x4_splat(0.0f);
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const v128_t x = simd128::load_first(origin + offsets[s], count).low;
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      acc[k] = wasm_f32x4_add(acc[k], wasm_f32x4_mul(x, wasm_v128_load32_splat(w + k)));
  }
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    simd128::store_first(out.data.get() + first + k * plane, {acc[k], acc[k]}, count);
    if (rectified != nullptr) {
      const v128_t r = simd128::rectified(acc[k]);
      simd128::store_first(rectified + first + k * plane, {r, r}, count);
    }
  }
}

// input_grad of row y, columns x0 .. x0 + 8·BLOCKS − 1, channels z0 .. z0 + CHANNELS − 1:
// lanes are input columns x, one accumulator per (block, channel). Step (t, j, k) adds
// K_k(4 − t, y − j, z) × next(x − 4 + t, j, k): i = x − 4 + t ascending, then j, then k, the
// reference's walk of the output box. Outside the output i reads zero margins, exact for
// finite kernels; MASKED clears those products for kernels that are not.
template <int BLOCKS, int CHANNELS, bool MASKED>
void input_grad_group(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0) {
  const int32_t depth = layer.input.depth;
  const int32_t out_width = layer.output.width;
  const OutputRange rows = layer.row_ranges[y];
  const Tensor& padded = layer.next_padded;
  const int64_t plane = int64_t{padded.width} * padded.height;
  const int32_t kernels = static_cast<int32_t>(layer.kernels.size());
  const float* packed = layer.kernels_by_step.data.get();

  Block acc[BLOCKS][CHANNELS];
  for (auto& block : acc)
    for (Block& a : block) a = simd128::zero();
  for (int32_t t = 0; t < CONV_WINDOW; ++t) {
    const int32_t u = CONV_WINDOW - 1 - t;
    Block keep[BLOCKS];
    if (MASKED)
      for (int32_t b = 0; b < BLOCKS; ++b) {
        alignas(16) int32_t bits[LANES];
        for (int32_t l = 0; l < LANES; ++l) {
          const int32_t i = x0 + b * LANES + l - (CONV_WINDOW - 1) + t;
          bits[l] = i >= 0 && i < out_width ? -1 : 0;
        }
        keep[b] = {wasm_v128_load(bits), wasm_v128_load(bits + 4)};
      }
    for (int32_t j = rows.y0; j <= rows.y1; ++j) {
      const int32_t v = y - j;
      // Padded column x + t holds next column i = x − 4 + t.
      const float* row = padded.data.get() + index_of(padded, x0 + t, j, 0);
      const float* w = packed + conv_step(u, v, z0, CONV_WINDOW, depth) * CONV_KERNELS;
      for (int32_t k = 0; k < kernels; ++k, row += plane, ++w) {
        Block weight[CHANNELS];
        for (int32_t c = 0; c < CHANNELS; ++c) weight[c] = simd128::splat(w[c * CONV_KERNELS]);
        for (int32_t b = 0; b < BLOCKS; ++b) {
          const Block g = simd128::load(row + b * LANES);
          for (int32_t c = 0; c < CHANNELS; ++c) {
            Block p = simd128::mul(weight[c], g);
            if (MASKED) p = simd128::bits_and(p, keep[b]);
            acc[b][c] = simd128::add(acc[b][c], p);
          }
        }
      }
    }
  }
  Tensor& grad = layer.input_grad;
  for (int32_t c = 0; c < CHANNELS; ++c) {
    float* to = grad.data.get() + index_of(grad, x0, y, z0 + c);
    for (int32_t b = 0; b < BLOCKS; ++b) {
      const int32_t left = grad.width - (x0 + b * LANES);
      if (left <= 0) break;
      simd128::store_first(to + b * LANES, acc[b][c], left < LANES ? left : LANES);
    }
  }
}

// One group of BLOCKS blocks, with 3 channels or 1.
template <int BLOCKS, bool MASKED>
void input_grad_blocks(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0, int32_t channels) {
  if (channels == GROUP_CHANNELS)
    input_grad_group<BLOCKS, GROUP_CHANNELS, MASKED>(layer, y, x0, z0);
  else
    input_grad_group<BLOCKS, 1, MASKED>(layer, y, x0, z0);
}

// Groups of 2 blocks and 3 channels where they fit, single blocks and channels elsewhere.
template <bool MASKED>
void input_grad(ConvLayer& layer) {
  const int32_t depth = layer.input.depth;
  const int32_t blocks = blocks_of(layer.input.width);
  for (int32_t y = 0; y < layer.input.height; ++y)
    for (int32_t z0 = 0; z0 < depth;) {
      const int32_t channels = depth - z0 >= GROUP_CHANNELS ? GROUP_CHANNELS : 1;
      for (int32_t b0 = 0; b0 < blocks;) {
        if (blocks - b0 >= GROUP_BLOCKS) {
          input_grad_blocks<GROUP_BLOCKS, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += GROUP_BLOCKS;
        } else {
          input_grad_blocks<1, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += 1;
        }
      }
      z0 += channels;
    }
}

// Kernel deltas of column u, channel z, all rows v: lanes are the 8 kernels of one weight
// (u, v, z). Delta (u, v, z) of kernel k adds input(i + u, j + v, z) × next(i, j, k) over
// outputs i outer, j inner: the reference's input order x outer, y inner, shifted by (u, v).
void kernel_delta_column(ConvLayer& layer, int32_t u, int32_t z) {
  const TensorView& in = layer.input;
  const int32_t out_width = layer.output.width;
  const int32_t out_height = layer.output.height;
  const int64_t row = in.width;
  const int64_t g_row = int64_t{out_width} * CONV_KERNELS;
  Block acc[CONV_WINDOW];
  for (Block& a : acc) a = simd128::zero();
  for (int32_t i = 0; i < out_width; ++i) {
    const float* column = in.data + index_of(in, i + u, 0, z);
    const float* g = layer.next_by_position.data.get() + i * CONV_KERNELS;
    for (int32_t j = 0; j < out_height; ++j) {
      const Block gj = simd128::load(g + j * g_row);
      for (int32_t v = 0; v < CONV_WINDOW; ++v)
        acc[v] = simd128::add(simd128::mul(simd128::splat(column[(j + v) * row]), gj), acc[v]);
    }
  }
  for (int32_t v = 0; v < CONV_WINDOW; ++v) {
    alignas(16) float sums[CONV_KERNELS];
    simd128::store(sums, acc[v]);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      GradTensor& grads = layer.kernel_grads[k];
      grads.data[index_of(grads, u, v, z)].delta = sums[k];
    }
  }
}

// Every kernel column of every channel.
void kernel_deltas(ConvLayer& layer) {
  for (int32_t z = 0; z < layer.input.depth; ++z)
    for (int32_t u = 0; u < CONV_WINDOW; ++u) kernel_delta_column(layer, u, z);
}

// Kernel deltas over the gradient's nonzero values, as on AVX2. With every input finite, the
// product of an input and a gradient of ±0 is ±0, and adding ±0 leaves a sum unchanged (it is
// never −0: it starts at +0), so each delta is its sum over the nonzero gradients alone, in
// the same order. The input is read with the channel innermost (input_by_position), so that
// for one kernel row v the inputs input(i + u, j + v, z) of all kernel columns u and channels
// z are adjacent: lanes are (u, z) pairs, 5 × depth of them in vectors of 4.

// Sums taken together: (kernel row v, vector h of its (u, z) lanes). 10, with the splat
// gradient and a product, take 12 of the 16 registers; a picture's 20 are two groups.
constexpr int32_t DELTA_SUMS = 10;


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

// The nonzero values of next_by_column, i outer, j inner (the order of every delta's sum),
// into nonzero_grads, and their positions in input_by_position into nonzero_positions;
// returns how many. Compared unordered not-equal to 0, so a NaN counts and −0 does not.
int32_t list_nonzero(ConvLayer& layer) {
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
  return count;
}

// The deltas of kernel k for the sums s0, s0 + 1, ... (Q...), s = v × vectors + h: lane l of
// sum s adds input(i + u, j + v, z) × next(i, j, k) for the listed (i, j) in order, with
// 4h + l = u × depth + z; lanes past the last pair and sums past the last are never stored.
// Every sum is named by a constant index, which keeps the sums in registers. With SHAPE
// PICTURE_SIDE the layer is a picture's and the group starts at sum FIRST, so that every
// load's offset is a constant; with SHAPE 0 any shape, the group starting at s0.
template <int32_t SHAPE, int32_t FIRST, int32_t... Q>
void nonzero_delta_sums(ConvLayer& layer, int32_t k, int32_t s0, int32_t count,
                        std::integer_sequence<int32_t, Q...>) {
  const int32_t width = SHAPE ? SHAPE : layer.input.width;
  const int32_t depth = SHAPE ? PICTURE_DEPTH : layer.input.depth;
  if (SHAPE) s0 = FIRST;
  const int32_t pairs = CONV_WINDOW * depth;
  const int32_t vectors = (pairs + VECTOR - 1) / VECTOR;
  const int32_t total = CONV_WINDOW * vectors;
  const int32_t* positions = layer.nonzero_positions.data();
  const float* grads = layer.nonzero_grads.data.get();
  const float* in = layer.input_by_position.data.get();
  const auto offset_of = [&](int32_t q) {
    const int32_t s = std::min(s0 + q, total - 1);
    return int64_t{s / vectors} * width * depth + s % vectors * VECTOR;
  };
  const int64_t offsets[] = {offset_of(Q)...};
  v128_t sums[] = {(static_cast<void>(Q), wasm_f32x4_splat(0.0f))...};
  for (int32_t e = 0; e < count; ++e) {
    const v128_t g = wasm_v128_load32_splat(grads + e);
    const float* at = in + positions[e];
    ((sums[Q] = wasm_f32x4_add(wasm_f32x4_mul(wasm_v128_load(at + offsets[Q]), g), sums[Q])),
     ...);
  }
  const Tensor& kernel = layer.kernels[k];
  GradPair* deltas = layer.kernel_grads[k].data.get();
  const auto store = [&](int32_t q, v128_t sum) {
    const int32_t s = s0 + q;
    if (s >= total) return;
    alignas(16) float lanes[VECTOR];
    wasm_v128_store(lanes, sum);
    for (int32_t l = 0; l < VECTOR; ++l) {
      const int32_t pair = s % vectors * VECTOR + l;
      if (pair < pairs)
        deltas[index_of(kernel, pair / depth, s / vectors, pair % depth)].delta = lanes[l];
    }
  };
  (store(Q, sums[Q]), ...);
}

// Every kernel's deltas from next's nonzero values, when every input is finite and at most
// half of the first kernel's gradients are nonzero (a step's gradient, after pooling, is
// mostly zeros; a denser one goes faster by the walk above). False, having written only
// scratch, otherwise.
bool nonzero_kernel_deltas(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  if (!all_finite(in.data, int64_t{in.width} * in.height * in.depth)) return false;
  const int32_t plane = next.width * next.height;
  const int32_t total = CONV_WINDOW * ((CONV_WINDOW * in.depth + VECTOR - 1) / VECTOR);
  const bool picture =
      in.width == PICTURE_SIDE && in.height == PICTURE_SIDE && in.depth == PICTURE_DEPTH;
  static_assert(CONV_WINDOW * ((CONV_WINDOW * PICTURE_DEPTH + VECTOR - 1) / VECTOR) ==
                    2 * DELTA_SUMS,
                "a picture's sums are two groups");
  constexpr auto group = std::make_integer_sequence<int32_t, DELTA_SUMS>{};
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    transpose_plane(next.data.get() + int64_t{k} * plane, next.width, next.height,
                    layer.next_by_column.data.get());
    const int32_t count = list_nonzero(layer);
    if (k == 0) {
      if (2 * count > plane) return false;
      input_by_position(layer);
    }
    if (picture) {
      nonzero_delta_sums<PICTURE_SIDE, 0>(layer, k, 0, count, group);
      nonzero_delta_sums<PICTURE_SIDE, DELTA_SUMS>(layer, k, 0, count, group);
      continue;
    }
    for (int32_t s0 = 0; s0 < total; s0 += DELTA_SUMS)
      nonzero_delta_sums<0, 0>(layer, k, s0, count, group);
  }
  return true;
}

}  // namespace

// Rows go by tiles of 4 vectors of 4 columns, then what is left of the whole vectors; a last
// partial vector is moved left to end at the last column: its first lanes recompute outputs
// already written, with the same result. With `rectified`, each vector's rectifier values go
// there as the vector is stored, by the rectifier's own lane operations.
void conv_forward_simd128(ConvLayer& layer, float* rectified) {
  conv_pack_kernels(layer);
  const int32_t out_width = layer.output.width;
  const int32_t whole = out_width / VECTOR;
  for (int32_t y = 0; y < layer.output.height; ++y) {
    if (whole == 0) {
      forward_narrow_row(layer, rectified, y, out_width);
      continue;
    }
    for (int32_t v0 = 0; v0 < whole; v0 += TILE_VECTORS)
      forward_vectors(layer, rectified, v0 * VECTOR, y,
                      whole - v0 < TILE_VECTORS ? whole - v0 : TILE_VECTORS);
    if (out_width % VECTOR != 0) forward_vectors(layer, rectified, out_width - VECTOR, y, 1);
  }
}

// The scratch first; then the input gradient when wanted, masked only for kernels that are
// not all finite, and the kernel deltas.
void conv_backward_simd128(ConvLayer& layer, const Tensor& next, BackwardScope scope) {
  if (scope == BackwardScope::WithInputGrad) {
    const bool finite = conv_pack_kernels(layer);
    conv_pad_next(layer, next);
    if (finite)
      input_grad<false>(layer);
    else
      input_grad<true>(layer);
  }
  if (nonzero_kernel_deltas(layer, next)) return;
  conv_transpose_next(layer, next);
  kernel_deltas(layer);
}

// Elementwise over each kernel, 4 weights at a time; the pairs are split into deltas and
// velocities and joined again.
void conv_update_simd128(ConvLayer& layer) {
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    float* weights = layer.kernels[k].data.get();
    GradPair* grads = layer.kernel_grads[k].data.get();
    float* pairs = reinterpret_cast<float*>(grads);  // delta, velocity, delta, ...
    const int32_t count = static_cast<int32_t>(element_count(layer.kernels[k]));
    int32_t e = 0;
    for (; e + VECTOR <= count; e += VECTOR) {
      const v128_t low = wasm_v128_load(pairs + 2 * e);
      const v128_t high = wasm_v128_load(pairs + 2 * e + VECTOR);
      const v128_t delta = wasm_i32x4_shuffle(low, high, 0, 2, 4, 6);
      v128_t velocity = wasm_i32x4_shuffle(low, high, 1, 3, 5, 7);
      const v128_t w = wasm_v128_load(weights + e);
      wasm_v128_store(weights + e, updated_kernel_weight<simd128::Lanes>(w, velocity, delta));
      wasm_v128_store(pairs + 2 * e, wasm_i32x4_shuffle(delta, velocity, 0, 4, 1, 5));
      wasm_v128_store(pairs + 2 * e + VECTOR, wasm_i32x4_shuffle(delta, velocity, 2, 6, 3, 7));
    }
    update_kernel_weights(weights + e, grads + e, count - e);
  }
}
