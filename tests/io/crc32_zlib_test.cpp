// CRC-32 against zlib's crc32(), the reference the bank file's checksum is defined by.
#include "io/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

TEST(Crc32, MatchesZlib) {
  for (std::size_t n : {0, 1, 2, 7, 255, 256, 4097, 100000}) {
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + n);
    const uLong expected = ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(n));
    EXPECT_EQ(crc32(bytes), expected) << n << " bytes";
  }
}
