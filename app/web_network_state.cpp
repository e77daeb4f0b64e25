#include "app/web_network_state.h"

#include "net/conv.h"
#include "net/fc.h"

namespace {

// Visits every float of the learned state in one fixed order, handing each to `visit` as a
// reference: kernels, then their pairs (delta, velocity); fully connected weights, then the
// unit pairs. The fast paths' rearranged copies are scratch that every pass rewrites.
template <class Visit>
void visit_state(Layer& layer, Visit&& visit) {
  switch (layer.kind) {
    case LayerKind::Conv: {
      ConvLayer& conv = static_cast<ConvLayer&>(layer);
      for (Tensor& kernel : conv.kernels)
        for (int64_t e = 0; e < element_count(kernel); ++e) visit(kernel.data[e]);
      for (GradTensor& grads : conv.kernel_grads)
        for (int64_t e = 0; e < element_count(grads); ++e) {
          visit(grads.data[e].delta);
          visit(grads.data[e].velocity);
        }
      return;
    }
    case LayerKind::FullyConnected: {
      FcLayer& fc = static_cast<FcLayer&>(layer);
      for (int64_t e = 0; e < element_count(fc.weights); ++e) visit(fc.weights.data[e]);
      for (GradPair& pair : fc.unit_grads) {
        visit(pair.delta);
        visit(pair.velocity);
      }
      return;
    }
    case LayerKind::Relu:
    case LayerKind::MaxPool:
      return;
  }
}

}  // namespace

int64_t network_state_size(const Network& network) {
  int64_t size = 0;
  for (const LayerPtr& layer : network.layers) visit_state(*layer, [&size](float&) { ++size; });
  return size;
}

std::vector<float> network_state(const Network& network) {
  std::vector<float> state;
  for (const LayerPtr& layer : network.layers)
    visit_state(*layer, [&state](float& value) { state.push_back(value); });
  return state;
}

void restore_network_state(Network& network, const float* state) {
  for (LayerPtr& layer : network.layers) visit_state(*layer, [&state](float& value) { value = *state++; });
}
