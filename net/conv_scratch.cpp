/*
 * Rearranges kernel weights and next-layer gradients into scratch arrays where the values of all
 * kernels for one step or position lie side by side.
 */
#include "net/conv_scratch.h"

#include <cstdint>

void conv_pack_kernels(ConvLayer& layer) {
  float* packed = layer.kernels_by_step.data.get();
  const int32_t* step_of = layer.step_of_weight.data();
  const int32_t count = static_cast<int32_t>(layer.step_of_weight.size());
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    const float* weights = layer.kernels[k].data.get();
    // With 8 kernels, the weight of kernel 2 at step 3 lands at 3 × 8 + 2 = 26.
    for (int32_t e = 0; e < count; ++e) packed[step_of[e] * CONV_KERNELS + k] = weights[e];
  }
}

void conv_transpose_next(ConvLayer& layer, const Tensor& next) {
  const int32_t positions = next.width * next.height;
  float* to = layer.next_by_position.data.get();
  for (int32_t p = 0; p < positions; ++p)
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      to[p * CONV_KERNELS + k] = next.data[k * positions + p];
}
