// The scratch fillers shared by the convolution's fast paths.
#pragma once

#include "net/conv.h"

// Copies every kernel into kernels_by_step. For the portable and SIMD128 paths.
void conv_pack_kernels(ConvLayer& layer);

// next_by_position from next: kernel innermost. For the portable path.
void conv_transpose_next(ConvLayer& layer, const Tensor& next);
