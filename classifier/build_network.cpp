#include "classifier/build_network.h"

#include "net/four_layer_network.h"

void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth) {
  append_four_layers(network, width, height, depth, network_outputs(index));
}

void build_bank(NetworkBank& bank) {
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    build_network(bank[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
}
