#include "classifier/bank.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/pool.h"
#include "net/relu.h"

// Conv (W − 4) × (H − 4) × 8, rectifier, pooling to half that, fully connected to 20
// outputs for the coarse network and 5 for a fine one. Each layer is made for the output
// shape of the one before; only the convolution and the fully connected layer draw.
void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth) {
  ConvLayer conv = make_conv_layer(width, height, depth);
  const Tensor& c = conv.output;
  ReluLayer relu = make_relu_layer(c.width, c.height, c.depth);
  const Tensor& r = relu.output;
  PoolLayer pool = make_pool_layer(r.width, r.height, r.depth);
  const Tensor& p = pool.output;
  const int32_t outputs = index == COARSE_NETWORK ? COARSE_OUTPUTS : FINE_OUTPUTS;
  FcLayer fc = make_fc_layer(p.width, p.height, p.depth, outputs);
  append_layer(network, std::move(conv));
  append_layer(network, std::move(relu));
  append_layer(network, std::move(pool));
  append_layer(network, std::move(fc));
}
