// The real CIFAR-100 records, when the machine has them: tests that read them skip with a
// message otherwise. The test target defines CNN_REAL_DATA_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

inline std::filesystem::path real_data_folder() { return CNN_REAL_DATA_DIR; }

#define SKIP_WITHOUT_REAL_DATA(file)                         \
  if (!std::filesystem::exists(real_data_folder() / (file))) \
  GTEST_SKIP() << "real CIFAR-100 records not found: " << (real_data_folder() / (file)).string()
