/*
 * Frees each layer through its own record type: Layer has no virtual destructor, so deleting
 * through the base pointer would be undefined behaviour.
 */
#include "net/layer.h"

#include "net/conv.h"
#include "net/fc.h"
#include "net/pool.h"
#include "net/relu.h"

void LayerDeleter::operator()(Layer* layer) const {
  switch (layer->kind) {
    case LayerKind::Conv:
      delete static_cast<ConvLayer*>(layer);
      return;
    case LayerKind::FullyConnected:
      delete static_cast<FcLayer*>(layer);
      return;
    case LayerKind::Relu:
      delete static_cast<ReluLayer*>(layer);
      return;
    case LayerKind::MaxPool:
      delete static_cast<PoolLayer*>(layer);
      return;
  }
}
