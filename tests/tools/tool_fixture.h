// Shared pieces of the data tool tests: published-layout files, the folder's listing, and the
// real CIFAR-100 records when present.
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
#include "dataset/labels.h"
#include "net/random.h"

// A bank with the initial random weights, as the program builds it, saved to `path`.
inline void write_untrained_bank(const std::filesystem::path& path) {
  random_reset();
  auto bank = std::make_unique<NetworkBank>();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) build_network((*bank)[index], index, 32, 32, 3);
  write_bank_file(path, save_bank(*bank, {}, random_state()));
}
