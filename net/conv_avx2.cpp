// AVX2 fast paths of the convolution layer. Every lane is one of the reference's sums and
// receives that sum's products in the reference's order; docs/fast-paths.md derives each
// lane axis. Kernel weights are read from kernels_by_step or kernels_by_lane, refreshed at the
// start of each pass that reads them.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "net/avx2_lanes.h"
#include "net/conv.h"
#include "net/conv_scratch.h"
#include "net/update.h"

static_assert(sizeof(GradPair) == 2 * sizeof(float), "the update reads pairs as floats");

namespace {

using avx2::LANES;

// Input-gradient accumulators: blocks of 8 columns by channels, taken together so that a
// step's loads and broadcasts serve several sums; 6 keep the adders busy.
constexpr int32_t GROUP_BLOCKS = 2;
constexpr int32_t GROUP_CHANNELS = 3;

// Forward tiles: 3 blocks of 8 columns by 4 kernels take 12 accumulators and the 3 input
// blocks, all 16 registers but one for the products; what is left of a row goes by 2 blocks.
constexpr int32_t FORWARD_TILE_BLOCKS = 3;
constexpr int32_t FORWARD_TILE_KERNELS = 4;

// The program's pictures, 32 × 32 × 3, for which the kernel deltas' loops take their strides
// and offsets as constants: that leaves them enough general registers.
constexpr int32_t PICTURE = 32;
constexpr int32_t PICTURE_DEPTH = 3;

// Which outputs the lanes of a forward block are: 8 columns of a row, the first columns of a
// row that `lanes` marks, or 4 columns of a row (lanes 0 to 3) and of the next (lanes 4 to 7).
enum class Block { Full, Partial, TwoRows };

// Weight vectors of step 0, kernel 0; step s, kernel k is s × 8 + k vectors on. A multiply
// reads its weight vector straight from memory, so no broadcast occupies a vector slot.
const __m256* weight_vectors(const ConvLayer& layer) {
  return reinterpret_cast<const __m256*>(layer.kernels_by_lane.data.get());
}

// Outputs from column x0 of row y (and y + 1) for all 8 kernels: lanes are outputs, one
// accumulator per kernel. Step s adds input(x + i, y + j, z) × K_k(i, j, z), the steps in
// the reference's order, i outer, z inner.
template <Block BLOCK>
void forward_row(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, __m256i lanes) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const __m256* w = weight_vectors(layer);
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, 0);

  __m256 acc[CONV_KERNELS];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    const __m256 v = BLOCK == Block::Partial   ? _mm256_maskload_ps(from, lanes)
                     : BLOCK == Block::TwoRows ? _mm256_loadu2_m128(from + in.width, from)
                                               : _mm256_loadu_ps(from);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) acc[k] = _mm256_add_ps(acc[k], _mm256_mul_ps(v, w[k]));
  }
  const auto store = [&](float* at, __m256 v) {
    if (BLOCK == Block::Partial)
      _mm256_maskstore_ps(at, lanes, v);
    else if (BLOCK == Block::TwoRows)
      _mm256_storeu2_m128(at + out.width, at, v);
    else
      _mm256_storeu_ps(at, v);
  };
  for (int32_t k = 0; k < CONV_KERNELS; ++k) store(to + k * plane, acc[k]);
  if (rectified != nullptr) {
    float* rectified_to = rectified + (to - out.data.get());
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      store(rectified_to + k * plane, avx2::rectified(acc[k]));
  }
}

// Outputs x0 .. x0 + 8·BLOCKS − 1 of row y for kernels k0 .. k0 + 3: lanes are output
// columns, one accumulator per (block, kernel); each step's input blocks serve four kernels
// and each weight vector every block. The steps in the reference's order, as in forward_row.
template <int BLOCKS>
void forward_tile(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, int32_t k0) {
  constexpr int32_t KERNELS = FORWARD_TILE_KERNELS;
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const __m256* w = weight_vectors(layer) + k0;
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, k0);

  __m256 acc[BLOCKS][KERNELS];
  for (auto& block : acc)
    for (__m256& a : block) a = _mm256_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    __m256 v[BLOCKS];
    for (int32_t b = 0; b < BLOCKS; ++b) v[b] = _mm256_loadu_ps(from + b * LANES);
    for (int32_t k = 0; k < KERNELS; ++k)
      for (int32_t b = 0; b < BLOCKS; ++b)
        acc[b][k] = _mm256_add_ps(acc[b][k], _mm256_mul_ps(v[b], w[k]));
  }
  for (int32_t k = 0; k < KERNELS; ++k)
    for (int32_t b = 0; b < BLOCKS; ++b) _mm256_storeu_ps(to + k * plane + b * LANES, acc[b][k]);
  if (rectified != nullptr) {
    float* rectified_to = rectified + (to - out.data.get());
    for (int32_t k = 0; k < KERNELS; ++k)
      for (int32_t b = 0; b < BLOCKS; ++b)
        _mm256_storeu_ps(rectified_to + k * plane + b * LANES, avx2::rectified(acc[b][k]));
  }
}

// kernels_by_lane from the kernels: each weight stored in all 8 lanes of its step's vector.
// Element by element, the 8 kernels' vectors of a step are adjacent, so the stores go in
// runs of 256 bytes.
void spread_kernels(ConvLayer& layer) {
  float* lanes = layer.kernels_by_lane.data.get();
  const int32_t* step_of = layer.step_of_weight.data();
  const int32_t count = static_cast<int32_t>(layer.step_of_weight.size());
  const float* weights[CONV_KERNELS];
  for (int32_t k = 0; k < CONV_KERNELS; ++k) weights[k] = layer.kernels[k].data.get();
  for (int32_t e = 0; e < count; ++e) {
    float* step = lanes + int64_t{step_of[e]} * CONV_KERNELS * LANES;
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      _mm256_storeu_ps(step + k * LANES, _mm256_broadcast_ss(weights[k] + e));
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
  const int32_t kernels = static_cast<int32_t>(layer.kernels.size());  // 8, but not unrolled
  const float* packed = layer.kernels_by_step.data.get();

  __m256 acc[BLOCKS][CHANNELS];
  for (auto& block : acc)
    for (__m256& a : block) a = _mm256_setzero_ps();
  for (int32_t t = 0; t < CONV_WINDOW; ++t) {
    const int32_t u = CONV_WINDOW - 1 - t;
    __m256 keep[BLOCKS];
    if (MASKED)
      for (int32_t b = 0; b < BLOCKS; ++b) {
        alignas(32) int32_t bits[LANES];
        for (int32_t l = 0; l < LANES; ++l) {
          const int32_t x = x0 + b * LANES + l;
          const int32_t i = x - (CONV_WINDOW - 1) + t;
          bits[l] = i >= 0 && i < out_width ? -1 : 0;
        }
        keep[b] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(bits)));
      }
    for (int32_t j = rows.y0; j <= rows.y1; ++j) {
      const int32_t v = y - j;
      // Padded column x + t holds next column i = x − 4 + t.
      const float* row = padded.data.get() + index_of(padded, x0 + t, j, 0);
      const float* w = packed + conv_step(u, v, z0, CONV_WINDOW, depth) * CONV_KERNELS;
      for (int32_t k = 0; k < kernels; ++k, row += plane, ++w) {
        __m256 weight[CHANNELS];
        for (int32_t c = 0; c < CHANNELS; ++c)
          weight[c] = _mm256_broadcast_ss(w + c * CONV_KERNELS);
        for (int32_t b = 0; b < BLOCKS; ++b) {
          const __m256 g = _mm256_loadu_ps(row + b * LANES);
          for (int32_t c = 0; c < CHANNELS; ++c) {
            __m256 p = _mm256_mul_ps(weight[c], g);
            if (MASKED) p = _mm256_and_ps(p, keep[b]);
            acc[b][c] = _mm256_add_ps(acc[b][c], p);
          }
        }
      }
    }
  }
  // Through memory, so that the accumulators stay in registers in the loop above.
  alignas(32) float sums[BLOCKS][CHANNELS][LANES];
  for (int32_t b = 0; b < BLOCKS; ++b)
    for (int32_t c = 0; c < CHANNELS; ++c) _mm256_store_ps(sums[b][c], acc[b][c]);
  Tensor& grad = layer.input_grad;
  for (int32_t c = 0; c < CHANNELS; ++c) {
    float* to = grad.data.get() + index_of(grad, x0, y, z0 + c);
    const int32_t count = grad.width - x0 < BLOCKS * LANES ? grad.width - x0 : BLOCKS * LANES;
    for (int32_t l = 0; l < count; ++l) to[l] = sums[l / LANES][c][l % LANES];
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
  const int32_t width = layer.input.width;
  const int32_t depth = layer.input.depth;
  const int32_t blocks = (width + LANES - 1) / LANES;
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

// next into the interior of next_padded, row by row; the zero margins construction wrote
// are never touched. A last partial block of a row is moved left to end at the last column.
void pad_next(ConvLayer& layer, const Tensor& next) {
  Tensor& padded = layer.next_padded;
  const int32_t width = next.width;
  for (int32_t k = 0; k < next.depth; ++k)
    for (int32_t j = 0; j < next.height; ++j) {
      const float* from = next.data.get() + index_of(next, 0, j, k);
      float* to = padded.data.get() + index_of(padded, CONV_WINDOW - 1, j, k);
      if (width < LANES) {
        for (int32_t i = 0; i < width; ++i) to[i] = from[i];
        continue;
      }
      for (int32_t i0 = 0; i0 < width; i0 += LANES) {
        const int32_t i = i0 + LANES <= width ? i0 : width - LANES;
        _mm256_storeu_ps(to + i, _mm256_loadu_ps(from + i));
      }
    }
}

// next_by_position from next: 8 × 8 transposes of 8 positions of all 8 planes.
void transpose_next(ConvLayer& layer, const Tensor& next) {
  const int32_t positions = next.width * next.height;
  const float* from = next.data.get();
  float* to = layer.next_by_position.data.get();
  int32_t p = 0;
  for (; p + LANES <= positions; p += LANES) {
    __m256 rows[CONV_KERNELS];
    for (int32_t k = 0; k < CONV_KERNELS; ++k) rows[k] = _mm256_loadu_ps(from + k * positions + p);
    avx2::transpose8(rows);
    for (int32_t q = 0; q < LANES; ++q) _mm256_storeu_ps(to + (p + q) * CONV_KERNELS, rows[q]);
  }
  for (; p < positions; ++p)
    for (int32_t k = 0; k < CONV_KERNELS; ++k) to[p * CONV_KERNELS + k] = from[k * positions + p];
}

// Strides of the kernel deltas' loops: constants for the program's 32 × 32 pictures (SHAPE
// 32), which frees the registers the loops' addresses would otherwise take; read from the
// layer for any other shape (SHAPE 0).
template <int32_t SHAPE>
struct DeltaStrides {
  int64_t row;        // input rows
  int64_t plane;      // input channels
  int64_t g_row;      // next_by_position rows
  int32_t out_height;
  explicit DeltaStrides(const ConvLayer& layer)
      : row(SHAPE ? SHAPE : layer.input.width),
        plane(SHAPE ? int64_t{SHAPE} * SHAPE : int64_t{layer.input.width} * layer.input.height),
        g_row(int64_t{SHAPE ? SHAPE - (CONV_WINDOW - 1) : layer.output.width} * CONV_KERNELS),
        out_height(SHAPE ? SHAPE - (CONV_WINDOW - 1) : layer.output.height) {}
};

// Running sums of kernel columns u (a) and u + 1 (b), rows v; b unused for one column.
struct ColumnSums {
  __m256 a0, a1, a2, a3, a4, b0, b1, b2, b3, b4;
};

// One step j of kernel_delta_columns: e ← input row j + 4 (new_row); then each sum of
// kernel column u gains its row × next at g, and of u + 1 at g − 8 (one output column
// before), the operands in the order the other paths give them. Two columns are written
// out in instructions because their ten sums and five rows take 15 of the 16 vector
// registers, which the compiler's own allocation spills; ymm15 holds each product.
template <int COLUMNS>
inline void column_step(ColumnSums& s, const __m256& a, const __m256& b, const __m256& c,
                        const __m256& d, __m256& e, const float* new_row, const float* g) {
  if constexpr (COLUMNS == 1) {
    e = _mm256_broadcast_ss(new_row);
    const __m256 gj = _mm256_loadu_ps(g);
    s.a0 = _mm256_add_ps(_mm256_mul_ps(a, gj), s.a0);
    s.a1 = _mm256_add_ps(_mm256_mul_ps(b, gj), s.a1);
    s.a2 = _mm256_add_ps(_mm256_mul_ps(c, gj), s.a2);
    s.a3 = _mm256_add_ps(_mm256_mul_ps(d, gj), s.a3);
    s.a4 = _mm256_add_ps(_mm256_mul_ps(e, gj), s.a4);
  } else {
    asm("vbroadcastss %[row], %[e]\n\t"
        "vmulps %[ga], %[a], %%ymm15\n\tvaddps %[a0], %%ymm15, %[a0]\n\t"
        "vmulps %[gb], %[a], %%ymm15\n\tvaddps %[b0], %%ymm15, %[b0]\n\t"
        "vmulps %[ga], %[b], %%ymm15\n\tvaddps %[a1], %%ymm15, %[a1]\n\t"
        "vmulps %[gb], %[b], %%ymm15\n\tvaddps %[b1], %%ymm15, %[b1]\n\t"
        "vmulps %[ga], %[c], %%ymm15\n\tvaddps %[a2], %%ymm15, %[a2]\n\t"
        "vmulps %[gb], %[c], %%ymm15\n\tvaddps %[b2], %%ymm15, %[b2]\n\t"
        "vmulps %[ga], %[d], %%ymm15\n\tvaddps %[a3], %%ymm15, %[a3]\n\t"
        "vmulps %[gb], %[d], %%ymm15\n\tvaddps %[b3], %%ymm15, %[b3]\n\t"
        "vmulps %[ga], %[e], %%ymm15\n\tvaddps %[a4], %%ymm15, %[a4]\n\t"
        "vmulps %[gb], %[e], %%ymm15\n\tvaddps %[b4], %%ymm15, %[b4]"
        : [a0] "+x"(s.a0), [a1] "+x"(s.a1), [a2] "+x"(s.a2), [a3] "+x"(s.a3), [a4] "+x"(s.a4),
          [b0] "+x"(s.b0), [b1] "+x"(s.b1), [b2] "+x"(s.b2), [b3] "+x"(s.b3), [b4] "+x"(s.b4),
          [e] "=&x"(e)
        : [a] "x"(a), [b] "x"(b), [c] "x"(c), [d] "x"(d), [row] "m"(*new_row),
          [ga] "m"(*reinterpret_cast<const __m256*>(g)),
          [gb] "m"(*reinterpret_cast<const __m256*>(g - CONV_KERNELS))
        : "xmm15");
  }
}

// Kernel deltas of kernel columns u .. u + COLUMNS − 1 (1 or 2), channel z, all rows v, from
// input columns x_begin .. x_end − 1: lanes are the 8 kernels of one weight (u, v, z). Delta
// (u, v, z) of kernel k adds input(i + u, j + v, z) × next(i, j, k) over outputs i outer,
// j inner: the reference's input order x outer, y inner, shifted by (u, v). Input column x
// is output column i = x − u of kernel column u and i − 1 of u + 1, so two kernel columns
// share each input row. The sums start from and return to kernel_sums. Step j needs input
// rows j .. j + 4: one new, four kept from step j − 1.
template <int32_t SHAPE, int COLUMNS>
void kernel_delta_columns(ConvLayer& layer, int32_t u, int32_t z, int32_t x_begin,
                          int32_t x_end) {
  const DeltaStrides<SHAPE> d(layer);
  const int64_t row = d.row, g_row = d.g_row;
  const int32_t out_height = d.out_height;
  const int64_t v_stride = int64_t{layer.input.depth} * CONV_KERNELS;
  const int64_t u_stride = CONV_WINDOW * v_stride;
  float* sums = layer.kernel_sums.data.get() +
                int64_t{conv_step(u, 0, z, CONV_WINDOW, layer.input.depth)} * CONV_KERNELS;
  const float* b_sums = sums + (COLUMNS == 2 ? u_stride : 0);
  ColumnSums s{_mm256_loadu_ps(sums),
               _mm256_loadu_ps(sums + v_stride),
               _mm256_loadu_ps(sums + 2 * v_stride),
               _mm256_loadu_ps(sums + 3 * v_stride),
               _mm256_loadu_ps(sums + 4 * v_stride),
               _mm256_loadu_ps(b_sums),
               _mm256_loadu_ps(b_sums + v_stride),
               _mm256_loadu_ps(b_sums + 2 * v_stride),
               _mm256_loadu_ps(b_sums + 3 * v_stride),
               _mm256_loadu_ps(b_sums + 4 * v_stride)};
  for (int32_t x = x_begin; x < x_end; ++x) {
    const float* column = layer.input.data + z * d.plane + x;
    const float* g = layer.next_by_position.data.get() + (x - u) * CONV_KERNELS;
    __m256 r0 = _mm256_broadcast_ss(column), r1 = _mm256_broadcast_ss(column + row);
    __m256 r2 = _mm256_broadcast_ss(column + 2 * row), r3 = _mm256_broadcast_ss(column + 3 * row);
    __m256 r4;
    // a .. e hold rows j .. j + 4; e is loaded here.
    auto step = [&](const __m256& a, const __m256& b, const __m256& c, const __m256& dd, __m256& e,
                    int32_t j) {
      column_step<COLUMNS>(s, a, b, c, dd, e, column + (j + 4) * row, g + j * g_row);
    };
    int32_t j = 0;
    for (; j + 5 <= out_height; j += 5) {
      step(r0, r1, r2, r3, r4, j);
      step(r1, r2, r3, r4, r0, j + 1);
      step(r2, r3, r4, r0, r1, j + 2);
      step(r3, r4, r0, r1, r2, j + 3);
      step(r4, r0, r1, r2, r3, j + 4);
    }
    const int32_t rest = out_height - j;
    if (rest > 0) step(r0, r1, r2, r3, r4, j);
    if (rest > 1) step(r1, r2, r3, r4, r0, j + 1);
    if (rest > 2) step(r2, r3, r4, r0, r1, j + 2);
    if (rest > 3) step(r3, r4, r0, r1, r2, j + 3);
  }
  const __m256 all[2][CONV_WINDOW] = {{s.a0, s.a1, s.a2, s.a3, s.a4},
                                      {s.b0, s.b1, s.b2, s.b3, s.b4}};
  for (int32_t c = 0; c < COLUMNS; ++c)
    for (int32_t v = 0; v < CONV_WINDOW; ++v)
      _mm256_storeu_ps(sums + c * u_stride + v * v_stride, all[c][v]);
}

// Kernel columns two at a time: u's first input column alone, then the input columns both
// take, then u + 1's last alone; the odd last kernel column alone. Every sum still takes its
// input columns in order.
template <int32_t SHAPE>
void kernel_delta_walks(ConvLayer& layer) {
  const int32_t out_width = layer.output.width;
  for (int32_t z = 0; z < layer.input.depth; ++z) {
    int32_t u = 0;
    for (; u + 1 < CONV_WINDOW; u += 2) {
      kernel_delta_columns<SHAPE, 1>(layer, u, z, u, u + 1);
      kernel_delta_columns<SHAPE, 2>(layer, u, z, u + 1, u + out_width);
      kernel_delta_columns<SHAPE, 1>(layer, u + 1, z, u + out_width, u + out_width + 1);
    }
    kernel_delta_columns<SHAPE, 1>(layer, u, z, u, u + out_width);
  }
}

// The sums from zero, by kernel_delta_walks, then into the kernels' deltas.
void kernel_deltas(ConvLayer& layer) {
  float* sums = layer.kernel_sums.data.get();
  const int32_t count = static_cast<int32_t>(layer.step_of_weight.size());
  for (int32_t e = 0; e < count * CONV_KERNELS; ++e) sums[e] = 0.0f;
  if (layer.input.width == PICTURE && layer.input.height == PICTURE)
    kernel_delta_walks<PICTURE>(layer);
  else
    kernel_delta_walks<0>(layer);
  const int32_t* step_of = layer.step_of_weight.data();
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    GradPair* grads = layer.kernel_grads[k].data.get();
    for (int32_t e = 0; e < count; ++e) grads[e].delta = sums[step_of[e] * CONV_KERNELS + k];
  }
}

// Kernel deltas over the gradient's nonzero values. With every input finite, the product of
// an input and a gradient of ±0 is ±0, and adding ±0 leaves a sum unchanged (it is never −0:
// it starts at +0), so each delta is its sum over the nonzero gradients alone, in the same
// order. The input is read with the channel innermost (input_by_position), so that for one
// kernel row v the inputs input(i + u, j + v, z) of all kernel columns u and channels z are
// adjacent: lanes are (u, z) pairs, 5 × depth of them in as many vectors as that takes.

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

// Sums taken together: (kernel row v, vector h of its (u, z) lanes). A picture's 5 rows of 2
// vectors are 10, which with the broadcast gradient and a product take 12 registers.
constexpr int32_t DELTA_SUMS = 10;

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

// input_by_position from the input. For 3 channels, 8 columns of a row at a time: element
// 8o + l of the 24 is column (8o + l) / 3 of plane (8o + l) % 3, moved by permutes and blends
// (moves of bits); a last partial block is moved left.
void input_by_position(ConvLayer& layer) {
  const TensorView& in = layer.input;
  float* to = layer.input_by_position.data.get();
  if (in.depth != PICTURE_DEPTH || in.width < LANES) {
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
      float* row = to + (int64_t{y} * in.width + x) * PICTURE_DEPTH;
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

// The nonzero values of next_by_column, i outer, j inner (the order of every delta's sum),
// and their positions in input_by_position; returns how many.
int32_t list_nonzero(ConvLayer& layer) {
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
  return count;
}

// The deltas of kernel k for the sums s0, s0 + 1, ... (Q...), s = v × vectors + h: lane l of
// sum s adds input(i + u, j + v, z) × next(i, j, k) for the listed (i, j) in order, with
// 8h + l = u × depth + z; lanes past the last pair and sums past the last are never stored.
// With SHAPE PICTURE the layer is a picture's, whose sums are one group (s0 0); with SHAPE 0
// any shape. Every sum is named by a constant index, which keeps the sums in registers: GCC
// keeps an array that a loop variable indexes in memory and stores it at every step.
template <int32_t SHAPE, int32_t... Q>
void nonzero_delta_sums(ConvLayer& layer, int32_t k, int32_t s0, int32_t count,
                        std::integer_sequence<int32_t, Q...>) {
  const int32_t first = SHAPE ? 0 : s0;
  const int32_t width = SHAPE ? SHAPE : layer.input.width;
  const int32_t depth = SHAPE ? PICTURE_DEPTH : layer.input.depth;
  const int32_t pairs = CONV_WINDOW * depth;
  const int32_t vectors = blocks_of(pairs);
  const int32_t total = CONV_WINDOW * vectors;
  const int32_t* positions = layer.nonzero_positions.data();
  const float* grads = layer.nonzero_grads.data.get();
  const float* in = layer.input_by_position.data.get();
  const auto offset_of = [&](int32_t q) {
    const int32_t s = std::min(first + q, total - 1);
    return int64_t{s / vectors} * width * depth + s % vectors * LANES;
  };
  const int64_t offsets[] = {offset_of(Q)...};
  __m256 sums[] = {(static_cast<void>(Q), _mm256_setzero_ps())...};
  for (int32_t e = 0; e < count; ++e) {
    const __m256 g = _mm256_broadcast_ss(grads + e);
    const float* at = in + positions[e];
    ((sums[Q] = _mm256_add_ps(sums[Q], _mm256_mul_ps(_mm256_loadu_ps(at + offsets[Q]), g))), ...);
  }
  const Tensor& kernel = layer.kernels[k];
  GradPair* deltas = layer.kernel_grads[k].data.get();
  const auto store = [&](int32_t q, __m256 sum) {
    const int32_t s = first + q;
    if (s >= total) return;
    alignas(32) float lanes[LANES];
    _mm256_store_ps(lanes, sum);
    for (int32_t l = 0; l < LANES; ++l) {
      const int32_t pair = s % vectors * LANES + l;
      if (pair < pairs)
        deltas[index_of(kernel, pair / depth, s / vectors, pair % depth)].delta = lanes[l];
    }
  };
  (store(Q, sums[Q]), ...);
}

// Every kernel's deltas from next's nonzero values, when every input is finite and at most
// half of the first kernel's gradients are nonzero (a step's gradient, after pooling, is
// mostly zeros; a denser one goes faster by the walks above). False, having written only
// scratch, otherwise.
bool nonzero_kernel_deltas(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  if (!all_finite(in.data, int64_t{in.width} * in.height * in.depth)) return false;
  const int32_t plane = next.width * next.height;
  const bool picture = in.width == PICTURE && in.height == PICTURE && in.depth == PICTURE_DEPTH;
  const int32_t total = CONV_WINDOW * blocks_of(CONV_WINDOW * in.depth);
  static_assert(CONV_WINDOW * blocks_of(CONV_WINDOW * PICTURE_DEPTH) == DELTA_SUMS,
                "a picture's sums are one group");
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
      nonzero_delta_sums<PICTURE>(layer, k, 0, count, group);
      continue;
    }
    for (int32_t s0 = 0; s0 < total; s0 += DELTA_SUMS)
      nonzero_delta_sums<0>(layer, k, s0, count, group);
  }
  return true;
}

}  // namespace

// Rows go by tiles of 3 blocks, then of 2, then single blocks. A last partial block is moved
// left to end at the last column when the row is wide enough: its first lanes recompute
// outputs already written, with the same result. When the last columns are at most half a
// block, two rows share one block for them instead (their last 4 columns, moved left the same
// way), so that no full block runs half empty. With `rectified`, each block's rectifier values
// go there as the block is stored, by the rectifier's own lane operations.
void conv_forward_avx2(ConvLayer& layer, float* rectified) {
  spread_kernels(layer);
  const int32_t out_width = layer.output.width;
  const int32_t out_height = layer.output.height;
  const __m256i all = _mm256_setzero_si256();  // unused but by partial blocks
  const int32_t full = out_width / LANES * LANES;
  const bool pair_tails = out_width > LANES && out_width - full > 0 &&
                          out_width - full <= LANES / 2;
  for (int32_t y = 0; y < out_height; ++y) {
    if (out_width < LANES) {
      forward_row<Block::Partial>(layer, rectified, 0, y, avx2::lanes_below(out_width));
      continue;
    }
    // Rows 0 and 1, 2 and 3, ... share their tail; an odd last row has its own.
    const bool tail_shared = pair_tails && (y % 2 == 1 || y + 1 < out_height);
    const int32_t end = tail_shared ? full : out_width;
    int32_t x0 = 0;
    for (; x0 + FORWARD_TILE_BLOCKS * LANES <= full; x0 += FORWARD_TILE_BLOCKS * LANES)
      for (int32_t k0 = 0; k0 < CONV_KERNELS; k0 += FORWARD_TILE_KERNELS)
        forward_tile<FORWARD_TILE_BLOCKS>(layer, rectified, x0, y, k0);
    for (; x0 + 2 * LANES <= full; x0 += 2 * LANES)
      for (int32_t k0 = 0; k0 < CONV_KERNELS; k0 += FORWARD_TILE_KERNELS)
        forward_tile<2>(layer, rectified, x0, y, k0);
    for (; x0 < end; x0 += LANES) {
      const int32_t x = x0 + LANES <= out_width ? x0 : out_width - LANES;
      forward_row<Block::Full>(layer, rectified, x, y, all);
    }
    if (tail_shared && y % 2 == 0)
      forward_row<Block::TwoRows>(layer, rectified, out_width - LANES / 2, y, all);
  }
}

// The scratch first; then the input gradient when wanted, masked only for kernels that are
// not all finite, and the kernel deltas.
void conv_backward_avx2(ConvLayer& layer, const Tensor& next, BackwardScope scope) {
  if (scope == BackwardScope::WithInputGrad) {
    const bool finite = conv_pack_kernels(layer);
    pad_next(layer, next);
    if (finite)
      input_grad<false>(layer);
    else
      input_grad<true>(layer);
  }
  if (nonzero_kernel_deltas(layer, next)) return;
  transpose_next(layer, next);
  kernel_deltas(layer);
}

// Elementwise over each kernel, 8 weights at a time; the pairs are split into deltas and
// velocities (lane order 0 1 4 5 2 3 6 7, the weights permuted to match) and joined again.
void conv_update_avx2(ConvLayer& layer) {
  const __m256 momentum = _mm256_set1_ps(MOMENTUM);
  const __m256 rate = _mm256_set1_ps(LEARNING_RATE);
  const __m256 decay = _mm256_set1_ps(DECAY_STEP);
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    float* weights = layer.kernels[k].data.get();
    GradPair* grads = layer.kernel_grads[k].data.get();
    float* pairs = reinterpret_cast<float*>(grads);  // delta, velocity, delta, ...
    const int32_t count = static_cast<int32_t>(element_count(layer.kernels[k]));
    int32_t e = 0;
    for (; e + LANES <= count; e += LANES) {
      const __m256 low = _mm256_loadu_ps(pairs + 2 * e);
      const __m256 high = _mm256_loadu_ps(pairs + 2 * e + LANES);
      const __m256 delta = _mm256_shuffle_ps(low, high, 0x88);
      const __m256 velocity = _mm256_shuffle_ps(low, high, 0xDD);
      const __m256 w = _mm256_castpd_ps(
          _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_loadu_ps(weights + e)), 0xD8));
      const __m256 t = _mm256_add_ps(
          _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(velocity, momentum), delta), rate),
          _mm256_mul_ps(w, decay));
      const __m256 w_new = _mm256_sub_ps(w, t);
      const __m256 v_new = _mm256_add_ps(_mm256_mul_ps(velocity, momentum), delta);
      _mm256_storeu_ps(weights + e,
                       _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(w_new), 0xD8)));
      _mm256_storeu_ps(pairs + 2 * e, _mm256_unpacklo_ps(delta, v_new));
      _mm256_storeu_ps(pairs + 2 * e + LANES, _mm256_unpackhi_ps(delta, v_new));
    }
    update_kernel_weights(weights + e, grads + e, count - e);
  }
}
