// The scratch filler shared by the portable and AVX2 convolution paths.
#pragma once

#include "net/conv.h"

// Copies every kernel into kernels_by_step; true when every weight is finite.
bool conv_pack_kernels(ConvLayer& layer);
