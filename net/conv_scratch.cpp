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
