// Portable fast paths of the max pooling, written for stride 2 and window 2: the reference's
// comparisons in the reference's order, with the block of each input read from the caches.
#include "net/pool.h"

// output(x, y, z): the block (2x .. 2x + 1, 2y .. 2y + 1) in the order (i, j) = (0, 0),
// (0, 1), (1, 0), (1, 1), only a strictly greater value replacing the running maximum.
void pool_forward_portable(PoolLayer& layer) {
  const TensorView& in = layer.input;
  Tensor& out = layer.output;
  for (int32_t z = 0; z < out.depth; ++z)
    for (int32_t y = 0; y < out.height; ++y) {
      const float* top = in.data + index_of(in, 0, POOL_STRIDE * y, z);
      const float* bottom = top + in.width;
      float* to = out.data.get() + index_of(out, 0, y, z);
      for (int32_t x = 0; x < out.width; ++x) {
        const float block[4] = {top[2 * x], bottom[2 * x], top[2 * x + 1], bottom[2 * x + 1]};
        float m = POOL_START;
        for (const float v : block)
          if (v > m) m = v;
        to[x] = m;
      }
    }
}

// input_grad(x, y, z) = 0 + e × next(x', y', z), the single term of the reference's sum,
// with (x', y') the block holding (x, y) and e = 1 where the input equals that block's output.
void pool_backward_portable(PoolLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  const Tensor& out = layer.output;
  Tensor& grad = layer.input_grad;
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t y = 0; y < in.height; ++y) {
      const int64_t source = index_of(out, 0, layer.row_sources[y], z);
      const float* maxima = out.data.get() + source;
      const float* gradients = next.data.get() + source;
      const float* from = in.data + index_of(in, 0, y, z);
      float* to = grad.data.get() + index_of(grad, 0, y, z);
      for (int32_t x = 0; x < in.width; ++x) {
        const int32_t column = layer.column_sources[x];
        const float e = from[x] == maxima[column] ? 1.0f : 0.0f;
        to[x] = 0.0f + e * gradients[column];
      }
    }
}

// An input outside every block (an odd last column or row) takes its gradient from the last
// output column or row, as output_range clamps it.
void pool_backward_outside_blocks(PoolLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  const Tensor& out = layer.output;
  const auto element = [&](int32_t x, int32_t y, int32_t z) {
    const int64_t source = index_of(out, layer.column_sources[x], layer.row_sources[y], z);
    const float input = in.data[index_of(in, x, y, z)];
    const float e = input == out.data[source] ? 1.0f : 0.0f;
    layer.input_grad.data[index_of(layer.input_grad, x, y, z)] = 0.0f + e * next.data[source];
  };
  for (int32_t z = 0; z < in.depth; ++z) {
    if (in.width > 2 * out.width)  // an odd last column, every row
      for (int32_t y = 0; y < in.height; ++y) element(in.width - 1, y, z);
    if (in.height > 2 * out.height)  // an odd last row, the other columns
      for (int32_t x = 0; x < 2 * out.width; ++x) element(x, in.height - 1, z);
  }
}
