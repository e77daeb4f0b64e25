// The real CIFAR-100 records, when the machine has them: tests that read them skip with a
// message otherwise. The test target defines CNN_REAL_DATA_DIR. Also the published fine →
// coarse mapping read from them, and what a training file's position byte is by it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::filesystem::path real_data_folder() { return CNN_REAL_DATA_DIR; }

#define SKIP_WITHOUT_REAL_DATA(file)                         \
  if (!std::filesystem::exists(real_data_folder() / (file))) \
  GTEST_SKIP() << "real CIFAR-100 records not found: " << (real_data_folder() / (file)).string()

// Rank of `fine` among the fine labels that share its coarse class, counted from the mapping
// function alone: the number of smaller labels with the same coarse class.
inline int32_t rank_within_coarse(const std::vector<int32_t>& fine_to_coarse, int32_t fine) {
  int32_t rank = 0;
  for (int32_t other = 0; other < fine; ++other)
    rank += fine_to_coarse[other] == fine_to_coarse[fine];
  return rank;
}

// The published fine → coarse mapping from fine_to_coarse.json: the 100 numbers of its list.
inline std::vector<int32_t> published_fine_to_coarse() {
  std::ifstream in(real_data_folder() / "fine_to_coarse.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  std::vector<int32_t> numbers;
  const std::size_t open = s.find('[');
  std::size_t at = open == std::string::npos ? s.size() : open + 1;
  while (at < s.size() && s[at] != ']') {
    if (s[at] >= '0' && s[at] <= '9') {
      std::size_t end = at;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      numbers.push_back(std::stoi(s.substr(at, end - at)));
      at = end;
    } else {
      ++at;
    }
  }
  return numbers;
}
