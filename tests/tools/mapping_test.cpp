/*
 * Holds FINE_LABELS_OF_COARSE, coarse_of_fine, position_of_fine and label_name to one another and
 * to the published lists. The first two tests need no data and show that the table and the two
 * lookups are inverses. The last two compare with files in the real data folder and are skipped
 * when those are absent.
 */
#include "dataset/published_labels.h"

#include <gtest/gtest.h>

#include "classifier/label_table.h"
#include "tool_fixture.h"

TEST(Mapping, EveryFineLabelOnceInIncreasingRows) {
  std::vector<int32_t> seen(100, 0);
  for (int32_t c = 0; c < 20; ++c)
    for (int32_t f = 0; f < 5; ++f) {
      const int32_t fine = FINE_LABELS_OF_COARSE[c][f];
      ASSERT_GE(fine, 0);
      // Both range checks are fatal because fine indexes seen next.
      ASSERT_LT(fine, 100);
      ++seen[fine];
      if (f > 0) {
        EXPECT_LT(FINE_LABELS_OF_COARSE[c][f - 1], fine) << "row " << c;
      }
    }
  // Together with the increasing rows this fixes the table for a given grouping: 100 cells, 100
  // labels, none twice.
  for (int32_t fine = 0; fine < 100; ++fine) EXPECT_EQ(seen[fine], 1) << "fine label " << fine;
}

// The position is the rank among the labels of the same coarse class, counted from
// coarse_of_fine alone.
TEST(Mapping, PositionIsTheRankWithinTheCoarseClass) {
  std::vector<int32_t> fine_to_coarse(100);
  for (int32_t fine = 0; fine < 100; ++fine) fine_to_coarse[fine] = coarse_of_fine(fine);
  for (int32_t fine = 0; fine < 100; ++fine) {
    EXPECT_EQ(position_of_fine(fine), rank_within_coarse(fine_to_coarse, fine)) << fine;
    // The round trip through the table: coarse class and position must lead back to the same fine
    // label.
    EXPECT_EQ(FINE_LABELS_OF_COARSE[coarse_of_fine(fine)][position_of_fine(fine)], fine);
  }
}

TEST(Mapping, AgreesWithThePublishedFineToCoarseList) {
  SKIP_WITHOUT_REAL_DATA("fine_to_coarse.json");
  const std::vector<int32_t> published = published_fine_to_coarse();
  ASSERT_EQ(published.size(), 100u);
  for (int32_t fine = 0; fine < 100; ++fine)
    EXPECT_EQ(coarse_of_fine(fine), published[fine]) << "fine label " << fine;
}

// Label table (c, f) names published fine label FINE_LABELS_OF_COARSE[c][f]: the two names
// share a word once plurals are made singular ("poppies" / "poppy", "maple" / "maple_tree",
// "computer keyboard" / "keyboard").
TEST(Mapping, LabelTableNamesThePublishedLabelOfEachPosition) {
  SKIP_WITHOUT_REAL_DATA("fine_label_names.txt");
  std::ifstream in(real_data_folder() / "fine_label_names.txt");
  std::vector<std::string> published;
  // Reading stops at any white space, so a name holding a space would count as two and break the
  // size check below.
  for (std::string name; in >> name;) published.push_back(name);
  ASSERT_EQ(published.size(), 100u);
  auto singular_words = [](std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    std::set<std::string> words;
    std::istringstream split(name);
    for (std::string word; split >> word;) {
      // The "ies" case must come first: "poppies" becomes "poppy", where dropping only the "s"
      // would leave "poppie". Words of three letters or fewer stay whole.
      if (word.size() > 3 && word.compare(word.size() - 3, 3, "ies") == 0)
        word.replace(word.size() - 3, 3, "y");
      else if (word.size() > 3 && word.back() == 's')
        word.pop_back();
      words.insert(word);
    }
    return words;
  };
  for (int32_t c = 0; c < 20; ++c)
    for (int32_t f = 0; f < 5; ++f) {
      const std::set<std::string> ours = singular_words(label_name(c, f));
      const std::set<std::string> theirs = singular_words(published[FINE_LABELS_OF_COARSE[c][f]]);
      std::vector<std::string> shared;
      // Needs both ranges sorted, which std::set gives. {computer, keyboard} and {keyboard} share
      // one word, and one is enough.
      std::set_intersection(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(shared));
      EXPECT_FALSE(shared.empty()) << "(" << c << ", " << f << "): " << label_name(c, f) << " / "
                                   << published[FINE_LABELS_OF_COARSE[c][f]];
    }
}
