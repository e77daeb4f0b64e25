// SHA-256 (FIPS 180-4), written out in standard C++ (with an x86 fast path): the program is
// also built for Windows and for WebAssembly, where no system crypto library can be counted
// on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

// The portable compression, or the x86 SHA extensions (about ten times as fast).
enum class Sha256Path { Portable, ShaNi };

// ShaNi when the build and the processor have it, else Portable.
Sha256Path best_sha256_path();
bool sha256_path_runs(Sha256Path path);

// Feeds the message in pieces of any length; the digest is that of their concatenation.
class Sha256 {
 public:
  explicit Sha256(Sha256Path path = best_sha256_path());
  void update(std::span<const uint8_t> bytes);
  // Pads and returns the digest; the object is spent afterwards.
  Sha256Digest finish();

 private:
  void compress(const uint8_t* blocks, std::size_t count);

  Sha256Path path_;
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  uint64_t length_ = 0;  // bytes fed so far
};

Sha256Digest sha256(std::span<const uint8_t> bytes);

// 64 lower-case hexadecimal digits.
std::string hex_digest(const Sha256Digest& digest);
