/*
 * Replays labelled records through the two-stage classifier and tallies the answers by true coarse
 * class. One canvas and the caller's table are reused for every record, so each answer's
 * confidence is taken before the next picture overwrites it.
 */
#include "classifier/evaluation.h"

#include "dataset/canvas.h"
#include "dataset/random_picture.h"
#include "dataset/training_file.h"

// Each picture lands on a white canvas the way Tab puts it there (bytes 0..2 of each pixel,
// the fourth stays 255), then the two stages run as Enter runs them.
Evaluation evaluate(NetworkBank& bank, const std::vector<uint8_t>& records, ConfidenceTable& table) {
  Evaluation e;
  Canvas canvas;
  clear_canvas(canvas);
  const int64_t count = static_cast<int64_t>(records.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < count; ++r) {
    const uint8_t* record = records.data() + r * RECORD_BYTES;
    const int32_t coarse = record[0];
    const int32_t fine = record[1];
    copy_record_picture(record, canvas);
    const ClassResult answer = classify_two_stage(bank, canvas, table);
    // The fine stage ran last and overwrote entries 0..4, so this is its percentage, not the
    // coarse one.
    const float confidence = answer.fine == -1 ? 0.0f : table[answer.fine];

    ++e.pictures;
    ++e.per_class[coarse];
    if (answer.coarse == -1)
      ++e.no_coarse_answer[coarse];
    else
      ++e.confusion[coarse][answer.coarse];
    const bool coarse_right = answer.coarse == coarse;
    // Fine positions repeat in every coarse class: true (3, 2) answered as (7, 2) matches in
    // position but names another class, so the coarse answer must be right too.
    const bool fine_right = coarse_right && answer.fine == fine;
    e.coarse_right[coarse] += coarse_right;
    e.fine_right[coarse] += fine_right;
    if (fine_right) {
      e.confidence_right += confidence;
    } else {
      e.confidence_wrong += confidence;
      e.mistakes.push_back(Mistake{r, coarse, fine, answer.coarse, answer.fine, confidence});
    }
  }
  return e;
}

int64_t coarse_right_total(const Evaluation& e) {
  int64_t total = 0;
  for (int64_t n : e.coarse_right) total += n;
  return total;
}

int64_t fine_right_total(const Evaluation& e) {
  int64_t total = 0;
  for (int64_t n : e.fine_right) total += n;
  return total;
}
