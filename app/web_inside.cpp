// A look inside the networks for the picture on the screen: what the coarse network and the
// chosen fine network make of the canvas, by the forward pass Enter runs (classify_canvas),
// with no message to the handler and nothing in the log. Their outputs, the feature maps
// after the rectifier and after the pooling in the greys of maps.png, each kernel in the
// colours of kernels.png, and whether the answer is right and sure.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/web_page.h"
#include "classifier/verdict.h"
#include "figures/kernel_colours.h"
#include "figures/map_colours.h"
#include "net/conv.h"
#include "net/four_layer_network.h"

namespace {

std::vector<double> inside_figures;
std::vector<uint8_t> inside_pixels;
int32_t inside_fine = -1;  // the fine network web_look_inside ran; −1: none

void append_grey(uint8_t level) { inside_pixels.insert(inside_pixels.end(), {level, level, level, 255}); }

void append_maps(const Tensor& maps, float largest) {
  for (int32_t k = 0; k < maps.depth; ++k)
    for (int32_t y = 0; y < maps.height; ++y)
      for (int32_t x = 0; x < maps.width; ++x) append_grey(map_level(at(maps, x, y, k), largest));
}

}  // namespace

extern "C" {

// Below this output, in percent, of a class chosen at either stage the answer is unsure.
EMSCRIPTEN_KEEPALIVE float web_unsure_below() { return UNSURE_BELOW_PERCENT; }

// The side of a map after the rectifier (28) or, with `pooled`, after the pooling (14).
EMSCRIPTEN_KEEPALIVE int32_t web_map_side(bool pooled) { return pooled ? POOLED_SIDE : CONVOLVED_SIDE; }

// Names the canvas as Enter would, without telling the handler. Null before the networks
// are trained; else the figures: the coarse and fine class chosen (−1: none), 1 when the
// answer is unsure (is_unsure) else 0, the threshold UNSURE_BELOW_PERCENT, the true coarse
// and fine class of the Tab picture on the canvas (−1 each when the canvas holds no
// training record, or its labels are out of range) and its record number (−1: none), then the coarse network's 20 outputs and the fine
// network's 5 in percent (5 zeros when no fine network ran).
EMSCRIPTEN_KEEPALIVE const double* web_look_inside() {
  App& app = page_app();
  if (!app.state.trained) return nullptr;
  const Verdict verdict = classify_canvas(app.bank, app.state.canvas, COARSE_CLASSES);
  const ClassResult& r = verdict.result;
  inside_fine = r.coarse;
  const ShownPicture& shown = app.state.shown;
  const bool known = shown.record >= 0 && shown.coarse < COARSE_CLASSES && shown.fine < FINE_PER_COARSE;
  inside_figures = {static_cast<double>(r.coarse), static_cast<double>(r.fine),
                    is_unsure(verdict) ? 1.0 : 0.0, UNSURE_BELOW_PERCENT,
                    known ? static_cast<double>(shown.coarse) : -1.0,
                    known ? static_cast<double>(shown.fine) : -1.0, static_cast<double>(shown.record)};
  const Tensor& coarse = app.bank[COARSE_NETWORK].layers.back()->output;
  for (int32_t i = 0; i < COARSE_CLASSES; ++i) inside_figures.push_back(coarse.data[i] * 100.0f);
  for (int32_t i = 0; i < FINE_PER_COARSE; ++i)
    inside_figures.push_back(r.coarse == -1 ? 0.0f : app.bank[r.coarse].layers.back()->output.data[i] * 100.0f);
  return inside_figures.data();
}

// After web_look_inside, the pictures of the coarse network (stage 0) or of the fine network
// that ran (stage 1; null when none did): its 8 maps after the rectifier, 28 × 28 each, its
// 8 maps after the pooling, 14 × 14, then its 8 kernels, 5 × 5; each picture row by row from
// the top left, 4 bytes a pixel (red, green, blue, alpha 255).
EMSCRIPTEN_KEEPALIVE const uint8_t* web_inside_pixels(int32_t stage) {
  App& app = page_app();
  const int32_t index = stage == 0 ? COARSE_NETWORK : inside_fine;
  if (!app.state.trained || index < 0) return nullptr;
  const Network& network = app.bank[index];
  inside_pixels.clear();
  const float largest = largest_map_value(network);
  append_maps(rectified_maps(network), largest);
  append_maps(pooled_maps(network), largest);
  const float weight = largest_kernel_weight(network);
  const ConvLayer& conv = static_cast<const ConvLayer&>(*network.layers.front());
  for (const Tensor& kernel : conv.kernels)
    for (int32_t j = 0; j < kernel.height; ++j)
      for (int32_t i = 0; i < kernel.width; ++i) {
        const std::array<uint8_t, 3> c = kernel_colour(kernel, i, j, weight);
        inside_pixels.insert(inside_pixels.end(), {c[0], c[1], c[2], 255});
      }
  return inside_pixels.data();
}

}  // extern "C"
