// File names made safe for a terminal: UTF-8 kept as it is, control characters and bytes
// outside UTF-8 written as \xHH.
#include "io/printable_text.h"

#include <gtest/gtest.h>

// Being valid UTF-8 is not enough to be kept: C2 9B decodes to U+009B, a control, so both its
// bytes are escaped, while C2 A0 is U+00A0, just past that range, and stays.
TEST(PrintableText, KeepsUtf8AndEscapesControlsAndStrayBytes) {
  const struct {
    const char* what;
    // A std::string rather than a C string, so that the zero byte case can carry its length of 3
    // instead of ending after the first letter.
    std::string text, shown;
  } cases[] = {
      {"plain", "data/train.bin", "data/train.bin"},
      {"two-byte letter", "caf\xC3\xA9.png", "caf\xC3\xA9.png"},
      {"three-byte sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four-byte symbol", "\xF0\x9F\x90\xAD", "\xF0\x9F\x90\xAD"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"escape sequence", "\x1B[31mred", "\\x1B[31mred"},
      {"new line and carriage return", "a\nb\rc", "a\\x0Ab\\x0Dc"},
      {"tab, delete", "a\tb\x7F", "a\\x09b\\x7F"},
      {"a C1 control, as UTF-8", "a\xC2\x9B" "b", "a\\xC2\\x9Bb"},
      {"the first character past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"a byte of Latin-1", "caf\xE9.png", "caf\\xE9.png"},
      {"a stray continuation byte", "\x80", "\\x80"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a sequence cut short", "\xE2\x82", "\\xE2\\x82"},
      {"a lead byte before ASCII", "\xE2" "a", "\\xE2" "a"},
      {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.what;
}

// The length counts from the byte at the given position, so C3 A9 gives 2 at its start and 0 at
// its second byte. C1 BF would be an overlong U+007F, F5 would start a value past U+10FFFF, and ED
// 9F BF is U+D7FF, the last before the surrogates.
TEST(Utf8SequenceLength, GivesTheLengthOfEachValidSequenceAndZeroElsewhere) {
  const struct {
    std::string text;
    std::size_t at, length;
  } cases[] = {
      {"a", 0, 1},          {"\xC3\xA9", 0, 2},     {"\xC3\xA9", 1, 0},
      {"\xE2\x82\xAC", 0, 3}, {"\xF0\x9F\x90\xAD", 0, 4}, {"\xC1\xBF", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0}, {"\xFF", 0, 0},  {"\xED\x9F\xBF", 0, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_sequence_length(c.text, c.at), c.length) << c.at;
}
