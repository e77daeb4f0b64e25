#include "net/conv_scratch.h"

#include <bit>
#include <cstdint>

bool conv_pack_kernels(ConvLayer& layer) {
  float* packed = layer.kernels_by_step.data.get();
  const int32_t* step_of = layer.step_of_weight.data();
  const int32_t count = static_cast<int32_t>(layer.step_of_weight.size());
  bool finite = true;
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    const float* weights = layer.kernels[k].data.get();
    for (int32_t e = 0; e < count; ++e) {
      packed[step_of[e] * CONV_KERNELS + k] = weights[e];
      // Infinities and NaNs are the values whose exponent bits are all ones.
      if ((std::bit_cast<uint32_t>(weights[e]) & 0x7F800000u) == 0x7F800000u) finite = false;
    }
  }
  return finite;
}

bool conv_prepare_input_grad(ConvLayer& layer, const Tensor& next) {
  const bool finite = conv_pack_kernels(layer);
  conv_pad_next(layer, next);
  return finite;
}

void conv_pad_next(ConvLayer& layer, const Tensor& next) {
  Tensor& padded = layer.next_padded;
  for (int32_t k = 0; k < next.depth; ++k)
    for (int32_t j = 0; j < next.height; ++j) {
      const float* from = next.data.get() + index_of(next, 0, j, k);
      float* to = padded.data.get() + index_of(padded, CONV_WINDOW - 1, j, k);
      for (int32_t i = 0; i < next.width; ++i) to[i] = from[i];
    }
}

void conv_transpose_next(ConvLayer& layer, const Tensor& next) {
  const int32_t positions = next.width * next.height;
  float* to = layer.next_by_position.data.get();
  for (int32_t p = 0; p < positions; ++p)
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      to[p * CONV_KERNELS + k] = next.data[k * positions + p];
}
