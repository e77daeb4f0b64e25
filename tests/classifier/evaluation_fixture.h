// Evaluations for the report and picture tests: one made by hand whose every figure is
// worked out below, and built banks whose answers are known without training.
#pragma once

#include <memory>

#include "classifier/bank_fixture.h"
#include "classifier/evaluation.h"

// Ten pictures. Class 0: records 0 to 3, coarse right on 0, 1, 3, fine right on 0 and 3,
// record 2 named class 3. Class 3: records 4 to 8, right on 4 and 8, records 5 and 6 named
// class 0 (6 without a fine class), record 7 without a coarse class. Class 19: record 9,
// named class 0. Right answers at 75 % each; the wrong ones' confidences sum to 240.
inline Evaluation hand_made_evaluation() {
  Evaluation e;
  e.pictures = 10;
  e.per_class[0] = 4;
  e.per_class[3] = 5;
  e.per_class[19] = 1;
  e.confusion[0][0] = 3;
  e.confusion[0][3] = 1;
  e.confusion[3][3] = 2;
  e.confusion[3][0] = 2;
  e.no_coarse_answer[3] = 1;
  e.confusion[19][0] = 1;
  e.coarse_right[0] = 3;
  e.fine_right[0] = 2;
  e.coarse_right[3] = 2;
  e.fine_right[3] = 2;
  e.confidence_right = 4 * 75.0;
  e.confidence_wrong = 240.0;
  e.mistakes = {{1, 0, 1, 0, 0, 50.0f}, {2, 0, 2, 3, 1, 60.0f},  {5, 3, 0, 0, 4, 70.0f},
                {6, 3, 4, 0, -1, 0.0f}, {7, 3, 2, -1, -1, 0.0f}, {9, 19, 0, 0, 2, 60.0f}};
  return e;
}

