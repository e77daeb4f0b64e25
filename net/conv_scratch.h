// The scratch fillers shared by the convolution's fast paths.
#pragma once

#include "net/conv.h"

// Copies every kernel into kernels_by_step; true when every weight is finite.
bool conv_pack_kernels(ConvLayer& layer);

// The input gradient's scratch: conv_pack_kernels, then conv_pad_next; true when every kernel
// weight is finite (the products outside the output need no mask).
bool conv_prepare_input_grad(ConvLayer& layer, const Tensor& next);

// next into the interior of next_padded, row by row; the zero margins construction wrote
// are never touched. For the portable and SIMD128 paths.
void conv_pad_next(ConvLayer& layer, const Tensor& next);

// next_by_position from next: kernel innermost. For the portable and SIMD128 paths.
void conv_transpose_next(ConvLayer& layer, const Tensor& next);
