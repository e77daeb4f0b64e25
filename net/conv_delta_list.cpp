/*
 * Lends views of the layer's own arrays, copying nothing, and judges nonzero lists.
 */
#include "net/conv_delta_list.h"

DeltaList every_value(const ConvLayer& layer) {
  return {layer.position_of_column.data(), layer.next_by_column.data.get(),
          layer.output.width * layer.output.height};
}

// Exactly half still pays: 8 of 16 passes, 9 fails.
bool nonzero_list_pays(int32_t count, int32_t plane) { return 2 * count <= plane; }
