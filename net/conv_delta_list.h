// The list the vector paths' kernel deltas sum over, whatever their lanes: a kernel's sums
// run over its gradient's values in the reference's order (i outer, j inner), all of them or
// the nonzero ones alone. Defined apart from the vector files, so no instruction set's
// flags reach them.
#pragma once

#include <cstdint>

#include "net/conv.h"

// The gradients a kernel's sums run over, in order, and the input_by_position index of
// input (i, j, 0) for each.
struct DeltaList {
  const int32_t* positions;
  const float* grads;
  int32_t count;
};

// Every value of next_by_column, in its order (i outer, j inner).
DeltaList every_value(const ConvLayer& layer);

// Whether the first kernel's nonzero list of `count` of `plane` values is worth keeping for
// every kernel: a list of more than half the plane saves less than listing costs.
bool nonzero_list_pays(int32_t count, int32_t plane);
