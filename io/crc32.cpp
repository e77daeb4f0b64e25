#include "io/crc32.h"

#include <array>

namespace {

// Entry n: the CRC register after shifting byte n through it, one bit at a time.
constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> TABLE = make_table();

}  // namespace

// One table lookup per byte; a bank file is a few hundred kilobytes.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t previous) {
  uint32_t c = ~previous;
  for (uint8_t byte : bytes) c = TABLE[(c ^ byte) & 0xFF] ^ (c >> 8);
  return ~c;
}
