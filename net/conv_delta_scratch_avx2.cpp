// The kernel deltas' scratch on AVX2: the finiteness check, input_by_position and the
// gradient's planes transposed. The AVX2 and AVX-512F kernel deltas share them.
#include <immintrin.h>

#include <algorithm>
#include <bit>

#include "net/avx2_lanes.h"
#include "net/conv_delta_scratch_avx2.h"

namespace {

using avx2::LANES;

// The depth whose input is interleaved by permutes: a picture's red, green and blue.
constexpr int32_t RGB_DEPTH = 3;

// 8 elements of a row of input_by_position from the three planes' vectors a, b, c: lanes
// B_LANES of b, C_LANES of c and the others of a, each from the lane its index names.
template <int B_LANES, int C_LANES>
__m256 interleaved(__m256 a, __m256 b, __m256 c, __m256i from_a, __m256i from_b, __m256i from_c) {
  const __m256 ab = _mm256_blend_ps(_mm256_permutevar8x32_ps(a, from_a),
                                    _mm256_permutevar8x32_ps(b, from_b), B_LANES);
  return _mm256_blend_ps(ab, _mm256_permutevar8x32_ps(c, from_c), C_LANES);
}

}  // namespace

// True when no value is an infinity or a NaN (exponent bits all ones).
bool conv_all_finite_avx2(const float* values, int64_t count) {
  const __m256 exponent = _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000));
  __m256 special = _mm256_setzero_ps();
  int64_t e = 0;
  for (; e + LANES <= count; e += LANES) {
    const __m256 bits = _mm256_and_ps(_mm256_loadu_ps(values + e), exponent);
    special = _mm256_or_ps(special, _mm256_cmp_ps(bits, exponent, _CMP_EQ_OQ));
  }
  bool finite = _mm256_movemask_ps(special) == 0;
  for (; e < count; ++e)
    finite = finite && (std::bit_cast<uint32_t>(values[e]) & 0x7F800000u) != 0x7F800000u;
  return finite;
}

// input_by_position from the input: the channel innermost. For 3 channels, 8 columns of a row
// at a time: element 8o + l of the 24 is column (8o + l) / 3 of plane (8o + l) % 3, moved by
// permutes and blends (moves of bits); a last partial block is moved left.
void conv_input_by_position_avx2(ConvLayer& layer) {
  const TensorView& in = layer.input;
  float* to = layer.input_by_position.data.get();
  if (in.depth != RGB_DEPTH || in.width < LANES) {
    for (int32_t z = 0; z < in.depth; ++z)
      for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x)
          to[(int64_t{y} * in.width + x) * in.depth + z] = in.data[index_of(in, x, y, z)];
    return;
  }
  const __m256i a0 = _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 2, 0);
  const __m256i b0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 0, 0, 2);
  const __m256i c0 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 0, 0);
  const __m256i a1 = _mm256_setr_epi32(0, 3, 0, 0, 4, 0, 0, 5);
  const __m256i b1 = _mm256_setr_epi32(0, 0, 3, 0, 0, 4, 0, 0);
  const __m256i c1 = _mm256_setr_epi32(2, 0, 0, 3, 0, 0, 4, 0);
  const __m256i a2 = _mm256_setr_epi32(0, 0, 6, 0, 0, 7, 0, 0);
  const __m256i b2 = _mm256_setr_epi32(5, 0, 0, 6, 0, 0, 7, 0);
  const __m256i c2 = _mm256_setr_epi32(0, 5, 0, 0, 6, 0, 0, 7);
  for (int32_t y = 0; y < in.height; ++y)
    for (int32_t x0 = 0; x0 < in.width; x0 += LANES) {
      const int32_t x = std::min(x0, in.width - LANES);
      const __m256 a = _mm256_loadu_ps(in.data + index_of(in, x, y, 0));
      const __m256 b = _mm256_loadu_ps(in.data + index_of(in, x, y, 1));
      const __m256 c = _mm256_loadu_ps(in.data + index_of(in, x, y, 2));
      float* row = to + (int64_t{y} * in.width + x) * RGB_DEPTH;
      _mm256_storeu_ps(row, interleaved<0x92, 0x24>(a, b, c, a0, b0, c0));
      _mm256_storeu_ps(row + LANES, interleaved<0x24, 0x49>(a, b, c, a1, b1, c1));
      _mm256_storeu_ps(row + 2 * LANES, interleaved<0x49, 0x92>(a, b, c, a2, b2, c2));
    }
}

// to[x × height + y] = from[y × width + x] for a plane of width × height: 8 × 8 transposes,
// the last ones moved left and up to end at the plane's edges.
void conv_transpose_plane_avx2(const float* from, int32_t width, int32_t height, float* to) {
  if (width < LANES || height < LANES) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        to[int64_t{x} * height + y] = from[int64_t{y} * width + x];
    return;
  }
  for (int32_t y0 = 0; y0 < height; y0 += LANES) {
    const int32_t y = std::min(y0, height - LANES);
    for (int32_t x0 = 0; x0 < width; x0 += LANES) {
      const int32_t x = std::min(x0, width - LANES);
      __m256 rows[LANES];
      for (int32_t r = 0; r < LANES; ++r)
        rows[r] = _mm256_loadu_ps(from + int64_t{y + r} * width + x);
      avx2::transpose8(rows);
      for (int32_t c = 0; c < LANES; ++c)
        _mm256_storeu_ps(to + int64_t{x + c} * height + y, rows[c]);
    }
  }
}
