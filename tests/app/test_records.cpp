/*
 * Builds training records in memory from a formula and writes byte vectors to disk, so that tests
 * can compute the picture they expect.
 */
#include "dataset/canvas.h"
#include "test_records.h"

#include <fstream>

#include "dataset/training_file.h"

// Planes at the record's red, green and blue offsets, pixel p = y × 32 + x.
std::vector<uint8_t> make_records(int32_t count) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * RECORD_BYTES);
  for (int32_t k = 0; k < count; ++k) {
    uint8_t* record = &bytes[static_cast<std::size_t>(k) * RECORD_BYTES];
    record[0] = static_cast<uint8_t>(k % 20);
    record[1] = static_cast<uint8_t>(k / 20 % 5);
    for (int32_t y = 0; y < CANVAS_SIDE; ++y) {
      for (int32_t x = 0; x < CANVAS_SIDE; ++x) {
        const int32_t p = y * CANVAS_SIDE + x;
        // The cast keeps the low 8 bits: k = 7, x = 31 gives 248 + 259 = 507, stored as 251.
        record[RED_OFFSET + p] = static_cast<uint8_t>(8 * x + 37 * k);
        record[GREEN_OFFSET + p] = static_cast<uint8_t>(8 * y + 71 * k);
        record[BLUE_OFFSET + p] = static_cast<uint8_t>(4 * (x + y) + 113 * k);
      }
    }
  }
  return bytes;
}

bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // After a failed open the write does nothing and the stream stays failed, so that case also
  // returns false.
  return static_cast<bool>(out);
}
