// Bitwise float comparison for tests: +0 and −0 differ, NaNs compare by payload, and a
// mismatch reports the first differing index with both values in hex.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

inline uint32_t bits_of(float v) { return std::bit_cast<uint32_t>(v); }

inline std::string hex_of(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%08X (%.9g)", bits_of(v), static_cast<double>(v));
  return text;
}

inline ::testing::AssertionResult same_bits(float actual, float expected) {
  if (bits_of(actual) == bits_of(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << hex_of(actual) << " != " << hex_of(expected);
}

// Compares `count` floats starting at `actual` and `expected`.
inline ::testing::AssertionResult same_bits(const float* actual, const float* expected,
                                            int64_t count) {
  for (int64_t k = 0; k < count; ++k)
    if (bits_of(actual[k]) != bits_of(expected[k]))
      return ::testing::AssertionFailure() << "first mismatch at index " << k << ": "
                                           << hex_of(actual[k]) << " != " << hex_of(expected[k]);
  return ::testing::AssertionSuccess();
}

#define EXPECT_SAME_BITS(actual, expected) EXPECT_TRUE(same_bits((actual), (expected)))
#define ASSERT_SAME_BITS(actual, expected) ASSERT_TRUE(same_bits((actual), (expected)))
