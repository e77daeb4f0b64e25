// Two-stage classification of the canvas: the coarse network picks one of 20 coarse
// classes, then that class's fine network picks one of its 5 fine classes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "classifier/bank.h"
#include "dataset/canvas.h"

// What the figures shown after a classification are, said wherever they are shown.
inline constexpr const char* FIGURES_NOTE =
    "each figure is that network's own output in percent, not a probability: the coarse "
    "network and each coarse class's fine network are separate networks, and their outputs "
    "need not add up to 100";

// Output i of the last network run, × 100; entries beyond that network's outputs keep
// what an earlier run wrote.
using ConfidenceTable = std::array<float, COARSE_CLASSES>;

struct ClassResult {
  int32_t coarse = -1;  // −1 when no class was chosen
  int32_t fine = -1;
};

// The input tensor of the canvas: element (x, y, z) = byte / 255, z = 0 red, 1 green, 2 blue.
Tensor canvas_to_tensor(const Canvas& canvas);

// Index of the first highest of `count` outputs × 100, or −1 when none exceeds the smallest
// positive normal float: the class a stage names from its network's outputs.
int32_t named_class(const float* outputs, int32_t count);

// named_class of the network's outputs for the canvas; writes table entries
// 0..output_count − 1.
int32_t classify(Network& network, const Canvas& canvas, int32_t output_count,
                 ConfidenceTable& table);

// The coarse result, then the fine one from network `coarse`; the fine stage is skipped
// when the coarse result is −1.
ClassResult classify_two_stage(NetworkBank& bank, const Canvas& canvas, ConfidenceTable& table);

// What the status line says of a classification: "NAME P confidence" with the fine class's
// name and its table entry as %3.1f, or "? 0.0 confidence" when a stage chose nothing.
std::string classification_text(const ClassResult& result, const ConfidenceTable& table);
