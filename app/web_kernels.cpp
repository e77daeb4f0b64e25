// The learned first-layer kernels of every network, as the page draws them: kernels.png's
// colours (classifier/kernel_colours.h).
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/web_page.h"
#include "figures/kernel_colours.h"
#include "net/conv.h"

namespace {

std::vector<uint8_t> kernel_pixels;

}  // namespace

extern "C" {

// The learned kernels of the networks as RGBA pixels: network 0 to NETWORK_COUNT − 1, each
// its CONV_KERNELS kernels in order, each CONV_WINDOW rows of CONV_WINDOW pixels from the top
// left, 4 bytes a pixel (alpha 255). Grey before the networks are built.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_kernels() {
  kernel_pixels.clear();
  for (const Network& network : page_app().bank) {
    const float largest = largest_kernel_weight(network);
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t j = 0; j < CONV_WINDOW; ++j)
        for (int32_t i = 0; i < CONV_WINDOW; ++i) {
          std::array<uint8_t, 3> colour{128, 128, 128};
          if (!network.layers.empty())
            colour = kernel_colour(static_cast<const ConvLayer&>(*network.layers.front()).kernels[k],
                                   i, j, largest);
          kernel_pixels.insert(kernel_pixels.end(), {colour[0], colour[1], colour[2], 255});
        }
  }
  return kernel_pixels.data();
}

// The largest |weight| of network `index`'s kernels, the M that full colour stands for.
EMSCRIPTEN_KEEPALIVE float web_kernel_largest(int32_t index) {
  return largest_kernel_weight(page_app().bank[index]);
}

}  // extern "C"
