// The convolution kernel deltas' scratch, filled with AVX2 (docs/fast-paths.md): the AVX2
// and the AVX-512F kernel deltas both take it, so only processors with AVX2 call these.
#pragma once

#include <cstdint>

#include "net/conv.h"

// True when no value is an infinity or a NaN (exponent bits all ones).
bool conv_all_finite_avx2(const float* values, int64_t count);

// input_by_position from the input: the channel innermost.
void conv_input_by_position_avx2(ConvLayer& layer);

// to[x × height + y] = from[y × width + x] for a plane of width × height.
void conv_transpose_plane_avx2(const float* from, int32_t width, int32_t height, float* to);
