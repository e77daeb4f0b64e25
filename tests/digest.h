// A 64-bit FNV-1a digest: pins long byte sequences (weights' bits, printed output) to values
// recorded once, in one constant each. Not a defence against deliberate collisions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class Digest {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) state_ = (state_ ^ bytes[k]) * 0x100000001B3ull;
  }
  uint64_t value() const { return state_; }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

inline std::string digest_hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
  return text;
}
