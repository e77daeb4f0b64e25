/*
 * Counts one network's right answers over a range of records, adding to the caller's score so that
 * several ranges can accumulate in it.
 */
#include "classifier/network_score.h"

#include "classifier/classify.h"
#include "dataset/canvas.h"
#include "dataset/random_picture.h"
#include "dataset/training_file.h"

void score_network(Network& network, int32_t index, std::span<const uint8_t> records, int64_t first,
                   int64_t count, NetworkScore& score) {
  Canvas canvas;
  clear_canvas(canvas);
  ConfidenceTable table{};
  for (int64_t r = first; r < first + count; ++r) {
    const uint8_t* record = records.data() + r * RECORD_BYTES;
    const int32_t coarse = record[0];
    if (index != COARSE_NETWORK && coarse != index) continue;
    copy_record_picture(record, canvas);
    const int32_t named = classify(network, canvas, network_outputs(index), table);
    ++score.pictures;
    // A network that chose nothing gives −1, which equals no label, so the picture counts as
    // wrong.
    score.right += named == (index == COARSE_NETWORK ? coarse : record[1]) ? 1 : 0;
  }
}
