// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, initial and final
// complement), written out in standard C++ so the Windows and WebAssembly builds need no
// zlib.
#pragma once

#include <cstdint>
#include <span>

// `previous` continues an earlier value: crc32(b, crc32(a)) is the CRC of a then b.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t previous = 0);
