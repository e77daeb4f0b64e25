// What every fast path shares, whatever its instruction set: the number of lanes of a block
// and the order of the convolution's window steps. A path for another instruction set takes
// both from here, so the order it must reproduce is written once.
#pragma once

#include <cstdint>

// Floats per block: adjacent output columns, outputs, inputs or kernels side by side. A
// path whose vectors are narrower uses several per block.
constexpr int32_t FAST_LANES = 8;

// Floats in the widest vector of any path (AVX-512F): scratch that a pass reads or writes a
// vector at a time past its last element has this many more.
constexpr int32_t WIDEST_LANES = 16;

// The blocks that cover `count` elements.
constexpr int32_t blocks_of(int32_t count) { return (count + FAST_LANES - 1) / FAST_LANES; }

// Step s of the convolution window at element (i, j, z) of a window × window × depth kernel:
// the reference's summation order, i outer, j, z inner.
constexpr int32_t conv_step(int32_t i, int32_t j, int32_t z, int32_t window, int32_t depth) {
  return (i * window + j) * depth + z;
}
