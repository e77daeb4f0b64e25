/*
 * Chooses each network's output count from its index and leaves the layers to append_four_layers.
 * Since layers are appended, build_bank needs a bank whose networks are still empty.
 */
#include "classifier/build_network.h"

#include "dataset/canvas.h"
#include "net/four_layer_network.h"

// 20 outputs for the coarse network, 5 for a fine one.
void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth) {
  const int32_t outputs = index == COARSE_NETWORK ? COARSE_OUTPUTS : FINE_OUTPUTS;
  append_four_layers(network, width, height, depth, outputs);
}

void build_bank(NetworkBank& bank) {
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    build_network(bank[index], index, CANVAS_SIDE, CANVAS_SIDE, 3);
}
