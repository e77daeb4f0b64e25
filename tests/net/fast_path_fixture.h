// Fast-path tests: suites parameterised by the fast path, and data with the awkward values
// (NaNs of several payloads, infinities, −0, ties, extremes, denormals) mixed in.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "bits.h"
#include "net/kernel_path.h"
#include "network_fixture.h"

// Suites run once per fast path; an instance skips where its path does not run. The avx512
// instances run natively, or in a CNN_AVX512_SIMDE build emulated (kernel_path_test says which).
class FastPathTest : public ::testing::TestWithParam<KernelPath> {
 protected:
  void SetUp() override {
    if (!kernel_path_runs(GetParam())) GTEST_SKIP() << "the path does not run here";
  }
  KernelPath path() const { return GetParam(); }
};

inline std::string path_name(const ::testing::TestParamInfo<KernelPath>& info) {
  return kernel_path_name(info.param);
}

inline const auto FAST_PATHS =
    ::testing::Values(KernelPath::Portable, KernelPath::Avx2, KernelPath::Avx512,
                      KernelPath::Simd128);

// Values that break careless vectorisation: NaNs of both signs and two payloads, the default
// NaN the processor makes (0xFFC00000), infinities, signed zeros, extremes, denormals and
// the pooling start value.
inline constexpr uint32_t SPECIAL_BITS[] = {
    0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0x7F800000u, 0xFF800000u, 0x80000000u,
    0x00000000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x00000001u, 0x807FFFFFu, 0x00800000u,
    0x3F800000u, 0xBF800000u,
};
inline constexpr int32_t SPECIAL_COUNT = static_cast<int32_t>(std::size(SPECIAL_BITS));

// One NaN payload among signed zeros and denormals, and nothing that can overflow: every
// NaN a pass produces carries that payload (or, through a negation, its sign flipped).
inline constexpr uint32_t ONE_NAN_BITS[] = {0x7FC12345u, 0x80000000u, 0x00000000u,
                                           0x00000001u, 0x807FFFFFu, 0x00800000u};

template <std::size_t N>
float pick_bits(const uint32_t (&bits)[N], TestValues& values) {
  const int32_t k = static_cast<int32_t>(values.next(0.0f, static_cast<float>(N)));
  return std::bit_cast<float>(bits[k < static_cast<int32_t>(N) ? k : static_cast<int32_t>(N) - 1]);
}

inline float special_value(TestValues& values) { return pick_bits(SPECIAL_BITS, values); }

// How a test's data is made.
enum class Mix {
  Plain,     // uniform in [low, high)
  OneNaN,    // uniform, with about one value in six from ONE_NAN_BITS
  Specials,  // uniform, with about one value in six replaced by a special value
  Ties,      // only values from a set of six, specials included: many equal values
};

inline const char* mix_name(Mix mix) {
  switch (mix) {
    case Mix::Plain:
      return "plain";
    case Mix::OneNaN:
      return "one-nan";
    case Mix::Specials:
      return "specials";
    case Mix::Ties:
      return "ties";
  }
  return "?";
}

inline float mixed_value(Mix mix, TestValues& values, float low, float high) {
  static constexpr float TIES[] = {0.0f, -0.0f, 0.5f, -0.5f, 0.0f, 0.5f};
  switch (mix) {
    case Mix::Plain:
      return values.next(low, high);
    case Mix::OneNaN:
      return values.next(0.0f, 6.0f) < 1.0f ? pick_bits(ONE_NAN_BITS, values)
                                            : values.next(low, high);
    case Mix::Specials:
      return values.next(0.0f, 6.0f) < 1.0f ? special_value(values) : values.next(low, high);
    case Mix::Ties: {
      const float pick = values.next(0.0f, 7.0f);
      return pick < 6.0f ? TIES[static_cast<int32_t>(pick)] : special_value(values);
    }
  }
  return 0.0f;
}

inline void fill_mixed(float* data, int64_t count, Mix mix, TestValues& values, float low,
                       float high) {
  for (int64_t k = 0; k < count; ++k) data[k] = mixed_value(mix, values, low, high);
}

inline void fill_mixed(Tensor& t, Mix mix, TestValues& values, float low, float high) {
  fill_mixed(t.data.get(), element_count(t), mix, values, low, high);
}

// A NaN whose payload no arithmetic produces: an element left unwritten keeps it.
inline void fill_unwritten(float* data, int64_t count, uint32_t payload) {
  for (int64_t k = 0; k < count; ++k) data[k] = std::bit_cast<float>(0x7FA00000u | payload);
}

inline void fill_unwritten(Tensor& t, uint32_t payload) {
  fill_unwritten(t.data.get(), element_count(t), payload);
}

// True when an operation of the pass can meet two NaNs of different payloads. x86 then
// returns the first operand's NaN, and which operand is first is the compiler's choice for a
// commutative operation, in the reference loops as in the fast paths: compilers and
// optimisation levels give the reference itself different payloads there.
inline bool payloads_meet(Mix mix) { return mix == Mix::Specials || mix == Mix::Ties; }

// same_bits, except that with `any_nan` two NaNs match whatever their payloads.
inline ::testing::AssertionResult same_results(const float* actual, const float* expected,
                                               int64_t count, bool any_nan) {
  for (int64_t k = 0; k < count; ++k) {
    if (any_nan && actual[k] != actual[k] && expected[k] != expected[k]) continue;
    if (bits_of(actual[k]) != bits_of(expected[k]))
      return ::testing::AssertionFailure() << "first mismatch at index " << k << ": "
                                           << hex_of(actual[k]) << " != " << hex_of(expected[k]);
  }
  return ::testing::AssertionSuccess();
}
