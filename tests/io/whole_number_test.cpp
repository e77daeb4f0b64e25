// The one reading of a whole number that every option of both programs shares.
#include "io/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>

// Both bounds belong to the range: with 0 to 1024, "1024" is taken and "1025" refused.
TEST(WholeNumber, TakesPlainDecimalsInRangeOnly) {
  struct Case {
    const char* text;
    bool taken;
    int64_t value;
  };
  const Case cases[] = {
      {"0", true, 0},        {"5", true, 5},       {"1024", true, 1024}, {"1025", false, 0},
      {"00005", false, 0},   {"05", false, 0},     {"00", false, 0},     {"-0", false, 0},
      {"-1", false, 0},      {"+1", false, 0},     {"", false, 0},       {" 5", false, 0},
      {"5 ", false, 0},      {"5x", false, 0},     {"0x10", false, 0},   {"1e3", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // A start value outside 0 to 1024, which no accepted text can produce, so a write on refusal
    // would show.
    int64_t value = -7;
    EXPECT_EQ(parse_whole_number<int64_t>(c.text, 0, 1024, value), c.taken) << c.text;
    EXPECT_EQ(value, c.taken ? c.value : -7) << c.text;  // untouched when refused
  }
  // The largest 64-bit value, 2^64 - 1, must be read exactly, and one more must be refused rather
  // than wrap round to 0.
  uint64_t seed = 0;
  EXPECT_TRUE(parse_whole_number<uint64_t>("18446744073709551615", 0, UINT64_MAX, seed));
  EXPECT_EQ(seed, UINT64_MAX);
  EXPECT_FALSE(parse_whole_number<uint64_t>("18446744073709551616", 0, UINT64_MAX, seed));
  int32_t top = 0;
  // Well formed but below the lower bound of 1, so the range alone refuses it.
  EXPECT_FALSE(parse_whole_number<int32_t>("0", 1, 20, top));
  EXPECT_EQ(whole_number_error<int32_t>("--top", 1, 20, "0"),
            "--top takes a whole number from 1 to 20, not '0'");
}
