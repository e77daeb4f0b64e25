#include "classifier/classify.h"

#include <bit>
#include <cstdio>

#include "dataset/labels.h"
#include "net/train.h"

namespace {
// The smallest positive normal float: an output must exceed it to be chosen.
constexpr float FIRST_BEST = std::bit_cast<float>(0x00800000u);
}  // namespace

// Element (x, y, z) from canvas byte 4p + 2 − z, p = y × 32 + x: the canvas stores blue,
// green, red, the tensor red, green, blue. Each byte as float / 255.0f; byte 3 unread.
Tensor canvas_to_tensor(const Canvas& canvas) {
  Tensor input = make_tensor(CANVAS_SIDE, CANVAS_SIDE, PICTURE_DEPTH);
  for (int32_t y = 0; y < CANVAS_SIDE; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE; ++x) {
      const int32_t p = y * CANVAS_SIDE + x;
      for (int32_t z = 0; z < PICTURE_DEPTH; ++z)
        at(input, x, y, z) = static_cast<float>(canvas.bytes[4 * p + 2 - z]) / 255.0f;
    }
  return input;
}

// Only a strictly greater percentage replaces the best, so the lowest index of a tie wins
// and a NaN never does.
int32_t named_class(const float* outputs, int32_t count) {
  float best = FIRST_BEST;
  int32_t result = -1;
  for (int32_t i = 0; i < count; ++i) {
    const float p = outputs[i] * 100.0f;
    if (p > best) {
      result = i;
      best = p;
    }
  }
  return result;
}

// One forward pass; table[i] = output i × 100.0f for i < output_count, written whether or
// not it wins.
int32_t classify(Network& network, const Canvas& canvas, int32_t output_count,
                 ConfidenceTable& table) {
  const Tensor input = canvas_to_tensor(canvas);
  run_forward(network, input);
  const Tensor& output = network.layers.back()->output;
  for (int32_t i = 0; i < output_count; ++i) table[i] = output.data[i] * 100.0f;
  return named_class(output.data.get(), output_count);
}

// The coarse network over 20 outputs, then fine network `coarse` over 5, which overwrites
// table entries 0..4; no fine stage when the coarse stage chose nothing.
ClassResult classify_two_stage(NetworkBank& bank, const Canvas& canvas, ConfidenceTable& table) {
  ClassResult result;
  result.coarse = classify(bank[COARSE_NETWORK], canvas, COARSE_CLASSES, table);
  if (result.coarse != -1) result.fine = classify(bank[result.coarse], canvas, FINE_PER_COARSE, table);
  return result;
}

std::string classification_text(const ClassResult& result, const ConfidenceTable& table) {
  if (result.coarse == -1 || result.fine == -1) return "? 0.0 confidence";
  char text[128];
  std::snprintf(text, sizeof text, "%s %3.1f confidence", label_name(result.coarse, result.fine),
                static_cast<double>(table[result.fine]));
  return text;
}
