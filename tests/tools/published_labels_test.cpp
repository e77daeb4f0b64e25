// The published label lists pinned by a recorded SHA-256 each, so that two names or two
// fine labels swapped fail without the real data too. The program's tables are written out
// as the list's text, one entry a line; where the real data is present, the same text read
// from the published file must have the recorded digest, which ties the digest to the data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "classifier/coarse_names.h"
#include "io/sha256.h"
#include "tool_fixture.h"
#include "dataset/published_labels.h"

namespace {

std::string sha256_of(const std::string& text) {
  return hex_digest(sha256({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

// coarse_label_names.txt as published: the 20 names in label order, each ending in '\n'.
std::string our_coarse_names() {
  std::string text;
  for (int32_t c = 0; c < 20; ++c) text += std::string(coarse_name(c)) + "\n";
  return text;
}

std::string published_coarse_names() {
  std::ifstream in(real_data_folder() / "coarse_label_names.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

struct PublishedList {
  const char* file;  // in the real data folder
  const char* sha256;
  std::string (*ours)();
  std::string (*published)();
};

const PublishedList LISTS[] = {
    {"coarse_label_names.txt", "14e28b5b70e3d8a29704b0d9f8c5985cca5f3c3d08ea043dcc87a036df37a2b3",
     our_coarse_names, published_coarse_names},
    {"fine_to_coarse.json", "e42507f05cda2ceaa8a57e0b264701415f4d1cde098e512f426a5e027c257211",
     our_fine_to_coarse, published_fine_to_coarse_text},
};

}  // namespace

TEST(PublishedLabels, ProgramTablesHaveTheRecordedDigests) {
  for (const PublishedList& list : LISTS)
    EXPECT_EQ(sha256_of(list.ours()), list.sha256) << list.file << ":\n" << list.ours();
}

TEST(PublishedLabels, RecordedDigestsAreThoseOfThePublishedLists) {
  for (const PublishedList& list : LISTS) {
    SKIP_WITHOUT_REAL_DATA(list.file);
    EXPECT_EQ(sha256_of(list.published()), list.sha256) << list.file;
  }
}
