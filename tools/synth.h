// A synthetic training file in the program's layout, so the demo runs without downloading
// anything: 100 classes, each with its own look, in an order shuffled block by block.
#pragma once

#include <cstdint>
#include <filesystem>

constexpr int64_t SYNTH_DEFAULT_RECORDS = 10000;
constexpr int64_t SYNTH_MAX_RECORDS = 1000000;
constexpr uint64_t SYNTH_DEFAULT_SEED = 1;

// Writes `records` records (1..SYNTH_MAX_RECORDS) made from `seed` to `out`, which is
// replaced only once the whole file is written. The same seed and count give the same bytes.
void synth_file(const std::filesystem::path& out, int64_t records, uint64_t seed);
