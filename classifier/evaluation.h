// How often the trained bank names held-out pictures right: every picture goes through
// the canvas as Tab puts it there and through the two-stage classification as Enter runs it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "classifier/bank.h"
#include "classifier/classify.h"
#include "dataset/training_file.h"

// One picture the bank named wrongly (the fine class, or the coarse class already).
struct Mistake {
  int64_t record;
  int32_t coarse, fine;                      // the true class
  int32_t predicted_coarse, predicted_fine;  // −1 where a stage chose nothing
  float confidence;                          // the fine stage's entry; 0 when it did not run
};

struct Evaluation {
  int64_t pictures = 0;
  // confusion[true coarse][predicted coarse]; a coarse stage that chose nothing counts in
  // no_coarse_answer instead.
  std::array<std::array<int64_t, COARSE_CLASSES>, COARSE_CLASSES> confusion{};
  std::array<int64_t, COARSE_CLASSES> no_coarse_answer{};
  std::array<int64_t, COARSE_CLASSES> per_class{};     // pictures of each true coarse class
  std::array<int64_t, COARSE_CLASSES> coarse_right{};  // of those, coarse class right
  std::array<int64_t, COARSE_CLASSES> fine_right{};    // of those, fine class right too
  double confidence_right = 0.0;  // sums of the fine stage's percentage, end-to-end right
  double confidence_wrong = 0.0;  // and wrong (coarse wrong included)
  std::vector<Mistake> mistakes;  // in file order
};

// Classifies every record of `records` (the program's layout, labels in range, a whole
// number of records) with the trained bank. Writes the confidence table as Enter does.
Evaluation evaluate(NetworkBank& bank, const std::vector<uint8_t>& records, ConfidenceTable& table);

// Sums of a whole evaluation.
int64_t coarse_right_total(const Evaluation& e);
int64_t fine_right_total(const Evaluation& e);
