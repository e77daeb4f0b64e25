// The module's facts that the page's scripts need, so that none of them restates one.
#include <emscripten.h>

#include <cstdint>

#include "dataset/labels.h"
#include "dataset/training_file.h"
#include "net/conv.h"

extern "C" {

// How many networks a bank has; network COARSE_NETWORK is the coarse one, the others are
// the fine networks of the coarse classes of their index.
EMSCRIPTEN_KEEPALIVE int32_t web_network_count() { return NETWORK_COUNT; }
EMSCRIPTEN_KEEPALIVE int32_t web_coarse_network() { return COARSE_NETWORK; }
EMSCRIPTEN_KEEPALIVE int32_t web_coarse_classes() { return COARSE_CLASSES; }
// The bytes of one record of a training or test file.
EMSCRIPTEN_KEEPALIVE int32_t web_record_bytes() { return static_cast<int32_t>(RECORD_BYTES); }
// A network's first-layer kernels, and the side of each in pixels.
EMSCRIPTEN_KEEPALIVE int32_t web_kernel_count() { return CONV_KERNELS; }
EMSCRIPTEN_KEEPALIVE int32_t web_kernel_side() { return CONV_WINDOW; }

}  // extern "C"
