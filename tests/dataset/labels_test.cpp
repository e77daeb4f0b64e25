// The label facts, checked once. The tables are written out as text, one entry a line, and
// pinned by a recorded SHA-256 each, so that two names or two fine labels swapped fail
// without the real data; where the real data is present, the published lists must give the
// same digests (or, for the fine names, which the published list spells its own way, share a
// word with ours at every position).
#include "dataset/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/sha256.h"
#include "real_data.h"

namespace {

std::string sha256_of(const std::string& text) {
  return hex_digest(sha256({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

std::string file_text(const std::string& name) {
  std::ifstream in(real_data_folder() / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// coarse_label_names.txt as published: the 20 names in label order, each ending in '\n'.
std::string our_coarse_names() {
  std::string text;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) text += std::string(coarse_name(c)) + "\n";
  return text;
}

// The coarse class of fine labels 0..99, one decimal number a line.
std::string our_fine_to_coarse() {
  std::string text;
  for (int32_t fine = 0; fine < PUBLISHED_FINE_LABELS; ++fine)
    text += std::to_string(coarse_of_fine(fine)) + "\n";
  return text;
}

std::string published_fine_to_coarse_text() {
  std::string text;
  for (int32_t coarse : published_fine_to_coarse()) text += std::to_string(coarse) + "\n";
  return text;
}

// The 100 fine names row by row, name c × 5 + f on line c × 5 + f.
std::string our_fine_names() {
  std::string text;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f) text += std::string(label_name(c, f)) + "\n";
  return text;
}

struct RecordedList {
  const char* name;
  const char* sha256;
  std::string (*ours)();
  const char* published_file;          // in the real data folder; null: no published form
  std::string (*published)();
};

const RecordedList LISTS[] = {
    {"coarse names", "14e28b5b70e3d8a29704b0d9f8c5985cca5f3c3d08ea043dcc87a036df37a2b3",
     our_coarse_names, "coarse_label_names.txt", [] { return file_text("coarse_label_names.txt"); }},
    {"fine to coarse", "e42507f05cda2ceaa8a57e0b264701415f4d1cde098e512f426a5e027c257211",
     our_fine_to_coarse, "fine_to_coarse.json", published_fine_to_coarse_text},
    {"fine names", "a543ff52379442125adcb15e08f8e2e9a9ca4b4e333ca47eceab08b889ac6521",
     our_fine_names, nullptr, nullptr},
};

// A name's words with '_' as a space and plurals made singular ("poppies" / "poppy",
// "maple" / "maple_tree").
std::set<std::string> singular_words(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  std::set<std::string> words;
  std::istringstream split(name);
  for (std::string word; split >> word;) {
    if (word.size() > 3 && word.compare(word.size() - 3, 3, "ies") == 0)
      word.replace(word.size() - 3, 3, "y");
    else if (word.size() > 3 && word.back() == 's')
      word.pop_back();
    words.insert(word);
  }
  return words;
}

}  // namespace

TEST(Labels, TablesHaveTheRecordedDigests) {
  for (const RecordedList& list : LISTS)
    EXPECT_EQ(sha256_of(list.ours()), list.sha256) << list.name << ":\n" << list.ours();
}

TEST(Labels, RecordedDigestsAreThoseOfThePublishedLists) {
  for (const RecordedList& list : LISTS) {
    if (list.published_file == nullptr) continue;
    SKIP_WITHOUT_REAL_DATA(list.published_file);
    EXPECT_EQ(sha256_of(list.published()), list.sha256) << list.published_file;
  }
}

// 80-character fields, each a lower-case ASCII name of at most 79 characters followed by
// zeros to the end of the field; the 100 names are distinct; label_name is the field.
TEST(Labels, FineNamesAreZeroPaddedDistinctFields) {
  static_assert(sizeof(LABEL_TABLE) == 20 * 5 * 80);
  std::set<std::string> names;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f) {
      const char* field = LABEL_TABLE[c][f];
      EXPECT_EQ(label_name(c, f), field);
      const std::size_t length = strnlen(field, LABEL_FIELD);
      ASSERT_GT(length, 0u);
      ASSERT_LT(length, 80u);
      for (std::size_t k = 0; k < length; ++k)
        EXPECT_TRUE((field[k] >= 'a' && field[k] <= 'z') || field[k] == ' ' || field[k] == '-')
            << field;
      for (std::size_t k = length; k < 80; ++k) ASSERT_EQ(field[k], '\0') << field << " at " << k;
      names.insert(field);
    }
  EXPECT_EQ(names.size(), 100u);
}

TEST(Labels, EveryFineLabelOnceInIncreasingRows) {
  std::vector<int32_t> seen(PUBLISHED_FINE_LABELS, 0);
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f) {
      const int32_t fine = FINE_LABELS_OF_COARSE[c][f];
      ASSERT_GE(fine, 0);
      ASSERT_LT(fine, PUBLISHED_FINE_LABELS);
      ++seen[fine];
      EXPECT_EQ(published_label(c, f), fine);
      if (f > 0) {
        EXPECT_LT(FINE_LABELS_OF_COARSE[c][f - 1], fine) << "row " << c;
      }
    }
  for (int32_t fine = 0; fine < PUBLISHED_FINE_LABELS; ++fine)
    EXPECT_EQ(seen[fine], 1) << "fine label " << fine;
  EXPECT_EQ(published_label(-1, 0), -1);
  EXPECT_EQ(published_label(20, 0), -1);
  EXPECT_EQ(published_label(0, 5), -1);
}

// The position is the rank among the labels of the same coarse class, counted from
// coarse_of_fine alone.
TEST(Labels, PositionIsTheRankWithinTheCoarseClass) {
  std::vector<int32_t> fine_to_coarse(PUBLISHED_FINE_LABELS);
  for (int32_t fine = 0; fine < PUBLISHED_FINE_LABELS; ++fine)
    fine_to_coarse[fine] = coarse_of_fine(fine);
  for (int32_t fine = 0; fine < PUBLISHED_FINE_LABELS; ++fine) {
    EXPECT_EQ(position_of_fine(fine), rank_within_coarse(fine_to_coarse, fine)) << fine;
    EXPECT_EQ(FINE_LABELS_OF_COARSE[coarse_of_fine(fine)][position_of_fine(fine)], fine);
  }
}

TEST(Labels, NetworkNames) {
  EXPECT_STREQ(network_name(COARSE_NETWORK), "coarse network");
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) EXPECT_STREQ(network_name(c), coarse_name(c));
}

// Label table (c, f) names published fine label FINE_LABELS_OF_COARSE[c][f]: the two names
// share a word ("computer keyboard" / "keyboard").
TEST(Labels, FineNamesNameThePublishedLabelOfEachPosition) {
  SKIP_WITHOUT_REAL_DATA("fine_label_names.txt");
  std::ifstream in(real_data_folder() / "fine_label_names.txt");
  std::vector<std::string> published;
  for (std::string name; in >> name;) published.push_back(name);
  ASSERT_EQ(published.size(), 100u);
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f) {
      const std::set<std::string> ours = singular_words(label_name(c, f));
      const std::set<std::string> theirs = singular_words(published[FINE_LABELS_OF_COARSE[c][f]]);
      std::vector<std::string> shared;
      std::set_intersection(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(shared));
      EXPECT_FALSE(shared.empty()) << "(" << c << ", " << f << "): " << label_name(c, f) << " / "
                                   << published[FINE_LABELS_OF_COARSE[c][f]];
    }
}
