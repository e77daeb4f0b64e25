// How many steps the training schedule takes, known before it starts, for a display of its
// progress.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "classifier/bank.h"

// Steps that training takes on `samples` samples: whole passes until 100,000; 0 for none.
int64_t training_steps(int64_t samples);

// The samples of networks 0..20 in the `length` bytes of a training file, as load_samples
// takes them: fine network c the whole records of coarse class c, the coarse network every
// whole record.
std::array<int64_t, NETWORK_COUNT> network_samples(const uint8_t* bytes, int64_t length);

// network_samples of the file; all 0 when it is not a regular file.
std::array<int64_t, NETWORK_COUNT> network_samples(const std::filesystem::path& file);

// training_steps of each network's samples.
std::array<int64_t, NETWORK_COUNT> schedule_steps(const std::array<int64_t, NETWORK_COUNT>& samples);
