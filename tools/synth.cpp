#include "tools/synth.h"

#include <array>
#include <stdexcept>
#include <string>

#include "dataset/training_file.h"
#include "io/atomic_file.h"
#include "tools/synth_picture.h"

namespace {

constexpr int32_t CLASS_COUNT = COARSE_CLASSES * FINE_PER_COARSE;

}  // namespace

// Records come in blocks of 100, each block holding every class once in an order shuffled
// by the generator (Fisher–Yates), so the counts stay even and no network sees its classes
// in a fixed cycle. Class k is coarse k / 5, fine position k mod 5.
void synth_file(const std::filesystem::path& out, int64_t records, uint64_t seed) {
  if (records < 1 || records > SYNTH_MAX_RECORDS)
    throw std::runtime_error("the record count must be 1 to " + std::to_string(SYNTH_MAX_RECORDS) +
                             ", not " + std::to_string(records));
  write_file_atomically(out, [records, seed](std::FILE* file) {
    SynthRandom random{seed};
    std::array<int32_t, CLASS_COUNT> order{};
    std::array<uint8_t, RECORD_BYTES> record{};
    for (int64_t r = 0; r < records; ++r) {
      const int32_t slot = static_cast<int32_t>(r % CLASS_COUNT);
      if (slot == 0) {
        for (int32_t k = 0; k < CLASS_COUNT; ++k) order[k] = k;
        for (int32_t k = CLASS_COUNT - 1; k > 0; --k)
          std::swap(order[k], order[synth_between(random, 0, k)]);
      }
      const int32_t coarse = order[slot] / FINE_PER_COARSE;
      const int32_t fine = order[slot] % FINE_PER_COARSE;
      record[0] = static_cast<uint8_t>(coarse);
      record[1] = static_cast<uint8_t>(fine);
      draw_synth_picture(coarse, fine, random, record.data() + RED_OFFSET);
      put_bytes(file, record.data(), record.size());
    }
  });
}
