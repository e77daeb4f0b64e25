/*
 * Computes SHA-256 digests of messages fed in pieces. A Sha256 object keeps the state words, a
 * buffer for a partial block and a byte count; update hands whole blocks to compress, which runs
 * the routine for the path chosen at construction. finish pads by calling update itself, so it
 * comes last and only once. sha256 does all of this for one buffer.
 */
#include "io/sha256.h"

#include <cstring>

#include "host/cpu_features.h"
#include "io/sha256_blocks.h"

namespace {

// n must be 1 to 31: at 0 the left shift would be by 32, which is undefined.
constexpr uint32_t rotate_right(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The casts come before the shifts, since a byte of 0x80 or more shifted by 24 as an int would
// reach the sign bit. Bytes 61 62 63 80 (hex) give 0x61626380.
uint32_t big_endian_word(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Only a build with the SHA extensions path takes it.
bool sha_ni_runs() { return CNN_SHA_NI && cpu_has_sha(); }

// One 64-byte block: the message schedule of 64 words, then 64 rounds.
void compress_block(std::array<uint32_t, 8>& state, const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = big_endian_word(block + 4 * t);
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t sum1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
    const uint32_t choose = (e & f) ^ (~e & g);
    const uint32_t t1 = h + sum1 + choose + SHA256_ROUND_CONSTANTS[t] + w[t];
    const uint32_t sum0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = sum0 + majority;
    // From h back to a, so that each variable is read before it is overwritten: e needs the old d,
    // b the old a.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

void sha256_blocks_portable(std::array<uint32_t, 8>& state, const uint8_t* blocks,
                            std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) compress_block(state, blocks + 64 * k);
}

Sha256Path best_sha256_path() {
  static const Sha256Path best = sha_ni_runs() ? Sha256Path::ShaNi : Sha256Path::Portable;
  return best;
}

bool sha256_path_runs(Sha256Path path) {
  switch (path) {
    case Sha256Path::Portable:
      return true;
    case Sha256Path::ShaNi:
      return sha_ni_runs();
  }
  return false;
}

Sha256::Sha256(Sha256Path path)
    : path_(path),
      state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::compress(const uint8_t* blocks, std::size_t count) {
  switch (path_) {
    case Sha256Path::Portable:
      sha256_blocks_portable(state_, blocks, count);
      return;
    case Sha256Path::ShaNi:
#if CNN_SHA_NI
      sha256_blocks_shani(state_, blocks, count);
#else
      // In a build without the SHA path, an object asked for ShaNi still gives the right digest.
      sha256_blocks_portable(state_, blocks, count);
#endif
      return;
  }
}

// Whole blocks go straight from the caller's bytes; only a partial one is copied.
void Sha256::update(std::span<const uint8_t> bytes) {
  length_ += bytes.size();
  const uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  // Bytes held over come earlier in the message, so their block is completed and compressed first.
  // With 60 held and 100 fed, 4 complete the block, 64 go straight to compress and 32 are kept.
  if (block_used_ != 0) {
    const std::size_t take = std::min(left, block_.size() - block_used_);
    std::memcpy(block_.data() + block_used_, p, take);
    block_used_ += take;
    p += take;
    left -= take;
    if (block_used_ < block_.size()) return;
    compress(block_.data(), 1);
    block_used_ = 0;
  }
  const std::size_t whole = left / 64;
  compress(p, whole);
  p += 64 * whole;
  left -= 64 * whole;
  if (left != 0) std::memcpy(block_.data(), p, left);
  block_used_ = left;
}

// A 1 bit, zeros to 56 bytes modulo 64, then the message length in bits, big-endian.
Sha256Digest Sha256::finish() {
  // Taken before the padding, since update adds the padding bytes to length_ too.
  const uint64_t bit_length = length_ * 8;
  const uint8_t one = 0x80;
  update({&one, 1});
  // A message of 3 bytes takes 52 zeros after the 0x80 byte; one of 56 bytes takes 63, as the
  // length no longer fits in its block and goes at the end of a second one.
  const uint8_t zero = 0;
  while (block_used_ != 56) update({&zero, 1});
  uint8_t length_bytes[8];
  for (int k = 0; k < 8; ++k) length_bytes[k] = static_cast<uint8_t>(bit_length >> (56 - 8 * k));
  // These 8 bytes fill the block from 56 to 64, so update compresses it and state_ is final.
  update(length_bytes);
  Sha256Digest digest;
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 4; ++b) digest[4 * k + b] = static_cast<uint8_t>(state_[k] >> (24 - 8 * b));
  return digest;
}

Sha256Digest sha256(std::span<const uint8_t> bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish();
}

std::string hex_digest(const Sha256Digest& digest) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text.push_back(DIGITS[byte >> 4]);
    text.push_back(DIGITS[byte & 15]);
  }
  return text;
}
