// SHA-256 (FIPS 180-4), written out in standard C++: the program is also built for Windows
// and for WebAssembly, where no system crypto library can be counted on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

// Feeds the message in pieces of any length; the digest is that of their concatenation.
class Sha256 {
 public:
  Sha256();
  void update(std::span<const uint8_t> bytes);
  // Pads and returns the digest; the object is spent afterwards.
  Sha256Digest finish();

 private:
  void compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  uint64_t length_ = 0;  // bytes fed so far
};

Sha256Digest sha256(std::span<const uint8_t> bytes);

// 64 lower-case hexadecimal digits.
std::string hex_digest(const Sha256Digest& digest);
