// Shared pieces of the data tool tests: published-layout files, the folder's listing, the
// real CIFAR-100 records when present, and the published mapping read from them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classifier/bank.h"
#include "classifier/bank_store.h"
#include "classifier/build_network.h"
#include "data_files.h"
#include "real_data.h"
#include "dataset/published_labels.h"
#include "net/random.h"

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

// A bank with the initial random weights, as the program builds it, saved to `path`.
inline void write_untrained_bank(const std::filesystem::path& path) {
  random_reset();
  auto bank = std::make_unique<NetworkBank>();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) build_network((*bank)[index], index, 32, 32, 3);
  write_bank_file(path, save_bank(*bank, {}, random_state()));
}
