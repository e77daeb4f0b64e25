#include "net/conv_scratch.h"

#include <algorithm>
#include <cmath>

bool conv_pack_kernels(ConvLayer& layer) {
  float* packed = layer.kernels_by_step.data.get();
  bool finite = true;
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    const Tensor& kernel = layer.kernels[k];
    int32_t step = 0;
    // Step order of step_offsets: i outer, j, z inner.
    for (int32_t i = 0; i < CONV_WINDOW; ++i)
      for (int32_t j = 0; j < CONV_WINDOW; ++j)
        for (int32_t z = 0; z < kernel.depth; ++z, ++step) {
          const float w = kernel.data[index_of(kernel, i, j, z)];
          packed[step * CONV_KERNELS + k] = w;
          finite = finite && std::isfinite(w);
        }
  }
  return finite;
}

void conv_pad_next(ConvLayer& layer, const Tensor& next) {
  Tensor& padded = layer.next_padded;
  for (int32_t k = 0; k < next.depth; ++k)
    for (int32_t j = 0; j < next.height; ++j) {
      const float* row = next.data.get() + index_of(next, 0, j, k);
      std::copy(row, row + next.width,
                padded.data.get() + index_of(padded, CONV_WINDOW - 1, j, k));
    }
}
