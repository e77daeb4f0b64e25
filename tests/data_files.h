// Small record files that the tests make for themselves, in their own temporary folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_folder.h"

constexpr std::size_t TEST_RECORD_BYTES = 3074;

// Names of everything in the folder.
inline std::set<std::string> listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Picture byte k (0..3,071, planes red, green, blue) of test record `seed`: differs between
// records, between planes and between x and y, and covers 0 and 255.
inline uint8_t picture_byte(uint32_t seed, uint32_t k) {
  const uint32_t plane = k / 1024, y = (k % 1024) / 32, x = k % 32;
  return static_cast<uint8_t>(x * 7 + y * 31 + plane * 85 + seed * 53 + (x * y) % 5);
}

// One record: the two label bytes, then the picture of `seed`.
inline std::vector<uint8_t> test_record(uint8_t coarse, uint8_t second, uint32_t seed) {
  std::vector<uint8_t> record(TEST_RECORD_BYTES);
  record[0] = coarse;
  record[1] = second;
  for (uint32_t k = 0; k < 3072; ++k) record[2 + k] = picture_byte(seed, k);
  return record;
}

struct Labels {
  uint8_t coarse, second;
};

// Records with these labels back to back, record r with picture seed r, then `trailing`
// extra bytes.
inline std::vector<uint8_t> test_records(const std::vector<Labels>& labels,
                                         std::size_t trailing = 0) {
  std::vector<uint8_t> bytes;
  for (std::size_t r = 0; r < labels.size(); ++r) {
    const std::vector<uint8_t> record =
        test_record(labels[r].coarse, labels[r].second, static_cast<uint32_t>(r));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  bytes.insert(bytes.end(), trailing, uint8_t{0x5A});
  return bytes;
}
