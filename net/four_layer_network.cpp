#include "net/four_layer_network.h"

#include "net/conv.h"
#include "net/fc.h"
#include "net/pool.h"
#include "net/relu.h"

// Each layer is made for the output shape of the one before; only the convolution and the
// fully connected layer draw.
void append_four_layers(Network& network, int32_t width, int32_t height, int32_t depth,
                        int32_t outputs) {
  ConvLayer conv = make_conv_layer(width, height, depth);
  const Tensor& c = conv.output;
  ReluLayer relu = make_relu_layer(c.width, c.height, c.depth);
  const Tensor& r = relu.output;
  PoolLayer pool = make_pool_layer(r.width, r.height, r.depth);
  const Tensor& p = pool.output;
  FcLayer fc = make_fc_layer(p.width, p.height, p.depth, outputs);
  append_layer(network, std::move(conv));
  append_layer(network, std::move(relu));
  append_layer(network, std::move(pool));
  append_layer(network, std::move(fc));
}
