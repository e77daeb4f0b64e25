/*
 * Checks the table of class names against a written-out copy, where the row is the coarse class
 * and the column the fine class within it. Lookups through label_name are compared both by text
 * and by address, and the raw fields are then read directly to check their size, characters and
 * padding.
 */
#include "classifier/label_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(LabelTable, NamesRowByRow) {
  const char* const expected[20][5] = {
      {"beaver", "dolphin", "otter", "seal", "whale"},
      {"aquarium fish", "flatfish", "ray", "shark", "trout"},
      {"orchids", "poppies", "roses", "sunflowers", "tulips"},
      {"bottles", "bowls", "cans", "cups", "plates"},
      {"apples", "mushrooms", "oranges", "pears", "sweet peppers"},
      {"clock", "computer keyboard", "lamp", "telephone", "television"},
      {"bed", "chair", "couch", "table", "wardrobe"},
      {"bee", "beetle", "butterfly", "caterpillar", "cockroach"},
      {"bear", "leopard", "lion", "tiger", "wolf"},
      {"bridge", "castle", "house", "road", "skyscraper"},
      {"cloud", "forest", "mountain", "plain", "sea"},
      {"camel", "cattle", "chimpanzee", "elephant", "kangaroo"},
      {"fox", "porcupine", "possum", "raccoon", "skunk"},
      {"crab", "lobster", "snail", "spider", "worm"},
      {"baby", "boy", "girl", "man", "woman"},
      {"crocodile", "dinosaur", "lizard", "snake", "turtle"},
      {"hamster", "mouse", "rabbit", "shrew", "squirrel"},
      {"maple", "oak", "palm", "pine", "willow"},
      {"bicycle", "bus", "motorcycle", "pickup truck", "train"},
      {"lawn - mower", "rocket", "streetcar", "tank", "tractor"},
  };
  for (int32_t c = 0; c < 20; ++c)
    for (int32_t f = 0; f < 5; ++f) {
      EXPECT_STREQ(label_name(c, f), expected[c][f]) << "(" << c << ", " << f << ")";
      // Equal addresses, not just equal text: the lookup must return a pointer into the table
      // itself, not to a copy.
      EXPECT_EQ(label_name(c, f), &LABEL_TABLE[c][f][0]);
    }
}

TEST(LabelTable, LookupsWithSpaces) {
  EXPECT_STREQ(label_name(0, 0), "beaver");
  EXPECT_STREQ(label_name(1, 0), "aquarium fish");
  EXPECT_STREQ(label_name(4, 4), "sweet peppers");
  EXPECT_STREQ(label_name(5, 1), "computer keyboard");
  EXPECT_STREQ(label_name(18, 3), "pickup truck");
  EXPECT_STREQ(label_name(19, 0), "lawn - mower");
}

// 80-character fields, each a lower-case ASCII name of at most 79 characters followed by
// zeros to the end of the field; the 100 names are distinct.
TEST(LabelTable, FieldsAreZeroPaddedAndNamesDistinct) {
  // Checked at compile time, before the loops below rely on 80 characters for each field.
  static_assert(sizeof(LABEL_TABLE) == 20 * 5 * 80);
  std::set<std::string> names;
  for (int32_t c = 0; c < 20; ++c)
    for (int32_t f = 0; f < 5; ++f) {
      const char* field = LABEL_TABLE[c][f];
      // The search stops after LABEL_FIELD characters, so a field with no terminating zero fails
      // the length check instead of being read on into the next name.
      const std::size_t length = strnlen(field, LABEL_FIELD);
      ASSERT_GT(length, 0u);
      ASSERT_LT(length, 80u);
      for (std::size_t k = 0; k < length; ++k)
        EXPECT_TRUE((field[k] >= 'a' && field[k] <= 'z') || field[k] == ' ' || field[k] == '-')
            << field;
      // For "beaver", of length 6, this checks the 74 characters from 6 to 79.
      for (std::size_t k = length; k < 80; ++k) ASSERT_EQ(field[k], '\0') << field << " at " << k;
      // The string is built up to the first zero, which the length assertions above have shown to
      // lie within the field.
      names.insert(field);
    }
  // A set keeps one copy of equal names, so a single repeated name would leave 99.
  EXPECT_EQ(names.size(), 100u);
}
