// Enter's classification with each stage's best outputs ranked, as cnn-data classify and the
// page's own pictures report it.
#pragma once

#include <cstdint>
#include <vector>

#include "classifier/bank.h"
#include "classifier/classify.h"
#include "dataset/canvas.h"

// A class and its network's output in percent, as the confidence table holds it.
struct RankedClass {
  int32_t index;
  float percent;
};

struct Verdict {
  ClassResult result;
  ConfidenceTable table{};
  std::vector<RankedClass> coarse;  // the coarse network's highest `top`, best first
  std::vector<RankedClass> fine;    // the chosen coarse class's fine network's; empty if none
};

// Enter's classification of `canvas`, with the best `top` outputs of each stage that ran
// (ties in index order).
Verdict classify_canvas(NetworkBank& bank, const Canvas& canvas, int32_t top);
