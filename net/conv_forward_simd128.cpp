// SIMD128 forward pass of the convolution: the AVX2 pass's lane axis (output columns) with 4
// lanes a vector. Every lane is one of the reference's sums and receives that sum's products
// in the reference's order; docs/fast-paths.md derives it. Kernel weights are read from
// kernels_by_step, refreshed at the start of each pass.
#include "net/conv.h"
#include "net/conv_scratch.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::VECTOR;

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
