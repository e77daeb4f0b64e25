/*
 * Builds max pooling layers, dispatches their passes to the active code path and holds the
 * reference loops. The forward pass keeps no record of which input won; the backward pass finds
 * the winners again by comparing the input with the stored output. So neither may change between
 * the two passes.
 */
#include "net/pool.h"

#include "net/kernel_path.h"

PoolLayer make_pool_layer(int32_t width, int32_t height, int32_t depth) {
  PoolLayer layer{};
  layer.kind = LayerKind::MaxPool;
  layer.input_grad = make_tensor(width, height, depth);
  layer.input = TensorView{nullptr, width, height, depth};
  // Integer division drops an odd last column or row: width 28 gives 26 / 2 + 1 = 14, width 5
  // gives 3 / 2 + 1 = 2, leaving column 4 outside every block.
  layer.output = make_tensor((width - POOL_WINDOW) / POOL_STRIDE + 1,
                             (height - POOL_WINDOW) / POOL_STRIDE + 1, depth);
  layer.stride = POOL_STRIDE;
  layer.window = POOL_WINDOW;
  // Runs after the output, stride and window are set, since output_range reads them. x0 depends on
  // x alone, so any y would do. Input width 4 gives 0, 0, 1, 1.
  for (int32_t x = 0; x < width; ++x) layer.column_sources.push_back(output_range(layer, x, 0).x0);
  for (int32_t y = 0; y < height; ++y) layer.row_sources.push_back(output_range(layer, 0, y).y0);
  return layer;
}

OutputRange output_range(const PoolLayer& layer, int32_t x, int32_t y) {
  return output_range(layer.stride, layer.window, layer.output.width, layer.output.height,
                      layer.output.depth, x, y);
}

void pool_forward(PoolLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      pool_forward_ref(layer);
      return;
    case KernelPath::Portable:
      pool_forward_portable(layer);
      return;
    case KernelPath::Avx2:
    // Pooling has no AVX-512 code of its own; that path shares the AVX2 functions. Without them
    // this case does nothing, but neither best_kernel_path nor set_kernel_path selects a path that
    // is not built.
    case KernelPath::Avx512:
#if CNN_AVX2_PATH
      pool_forward_avx2(layer);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      pool_forward_simd128(layer);
#endif
      return;
  }
}

void pool_backward(PoolLayer& layer, const Tensor& next) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      pool_backward_ref(layer, next);
      return;
    case KernelPath::Portable:
      pool_backward_portable(layer, next);
      return;
    case KernelPath::Avx2:
    case KernelPath::Avx512:
#if CNN_AVX2_PATH
      pool_backward_avx2(layer, next);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      pool_backward_simd128(layer, next);
#endif
      return;
  }
}

// The AVX2 and SIMD128 paths join the two passes.
bool pool_backward_rectified(PoolLayer& layer, const Tensor& next,
                             const TensorView& rectifier_input, Tensor& rectifier_grad) {
  const TensorView& in = layer.input;
  const int64_t count = element_count(in);
  // Checked before anything is written, so after false the caller can still run the two passes
  // separately.
  if (in.width % 2 != 0 || in.height % 2 != 0 || element_count(rectifier_input) != count ||
      element_count(rectifier_grad) != count)
    return false;
  switch (active_kernel_path()) {
    case KernelPath::Reference:
    case KernelPath::Portable:
      return false;
    case KernelPath::Avx2:
    case KernelPath::Avx512:
#if CNN_AVX2_PATH
      pool_backward_rectified_avx2(layer, next, rectifier_input, rectifier_grad);
      return true;
#else
      return false;
#endif
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      pool_backward_rectified_simd128(layer, next, rectifier_input, rectifier_grad);
      return true;
#else
      return false;
#endif
  }
  return false;
}

// output(x, y, z) = max over the block at (x·stride, y·stride), i outer, j inner; only a
// strictly greater value replaces the running maximum.
void pool_forward_ref(PoolLayer& layer) {
  const TensorView& in = layer.input;
  for (int32_t x = 0; x < layer.output.width; ++x)
    for (int32_t y = 0; y < layer.output.height; ++y)
      for (int32_t z = 0; z < layer.output.depth; ++z) {
        float m = POOL_START;
        for (int32_t i = 0; i < layer.window; ++i)
          for (int32_t j = 0; j < layer.window; ++j) {
            const float v = at(in, x * layer.stride + i, y * layer.stride + j, z);
            // False for a NaN, and for −infinity against POOL_START, so a block of nothing else
            // outputs POOL_START. Of +0 and −0 the one met first stays, which makes the loop order
            // part of the result's bits.
            if (v > m) m = v;
          }
        at(layer.output, x, y, z) = m;
      }
}

// input_grad(x, y, z) = Σ e × next(i, j, z) over the covering outputs, i outer, j inner,
// with e = 1 where the input equals that output and 0 otherwise: every tied maximum gets
// the whole gradient. Each input is compared with its own channel only.
void pool_backward_ref(PoolLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y) {
      // The range is clamped to the output, so an odd last column still gets one: with width 5 and
      // output width 2, x = 4 gives x0 = x1 = 1, and its values are compared with the maximum of
      // columns 2 and 3.
      const OutputRange r = output_range(layer, x, y);
      for (int32_t z = 0; z < in.depth; ++z) {
        float sum = 0.0f;
        for (int32_t i = r.x0; i <= r.x1; ++i)
          for (int32_t j = r.y0; j <= r.y1; ++j) {
            // A block of 3, 3, 1, 0 with next = 0.5 gives gradients 0.5, 0.5, 0, 0.
            const float e = at(in, x, y, z) == at(layer.output, i, j, z) ? 1.0f : 0.0f;
            // Multiplied even when e is 0: an infinite or NaN `next` then makes the sum NaN at
            // inputs that are not the maximum, while a −0 product leaves the starting +0
            // unchanged.
            sum += e * at(next, i, j, z);
          }
        at(layer.input_grad, x, y, z) = sum;
      }
    }
}
