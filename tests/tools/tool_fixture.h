// Shared pieces of the data tool tests: published-layout files, the folder's listing, and the
// real CIFAR-100 records when present.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_files.h"
#include "real_data.h"
#include "dataset/labels.h"

