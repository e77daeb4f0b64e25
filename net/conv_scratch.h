// Scratch fillers shared by the portable and AVX2 convolution paths.
#pragma once

#include "net/conv.h"

// Copies every kernel into kernels_by_step; true when every weight is finite.
bool conv_pack_kernels(ConvLayer& layer);

// Copies next into the interior of next_padded, row by row; the zero margins that
// construction wrote are never touched.
void conv_pad_next(ConvLayer& layer, const Tensor& next);
