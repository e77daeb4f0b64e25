// The SHA-256 compression function over whole 64-byte blocks, one per instruction set;
// io/sha256.cpp chooses one at start-up. Every path gives the same digest by definition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

void sha256_blocks_portable(std::array<uint32_t, 8>& state, const uint8_t* blocks,
                            std::size_t count);

// x86 SHA extensions; only for processors that have them.
void sha256_blocks_shani(std::array<uint32_t, 8>& state, const uint8_t* blocks,
                         std::size_t count);
