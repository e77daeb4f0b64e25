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

// Under this output of the class chosen, in percent, at either stage, an answer is a weak
// one: the networks are unsure of it.
constexpr float UNSURE_BELOW_PERCENT = 50.0f;

// Whether a stage chose nothing, or the coarse or the fine class chosen has an output under
// UNSURE_BELOW_PERCENT.
bool is_unsure(const Verdict& verdict);

// Enter's classification of `canvas`, with the best `top` outputs of each stage that ran
// (ties in index order).
Verdict classify_canvas(NetworkBank& bank, const Canvas& canvas, int32_t top);
