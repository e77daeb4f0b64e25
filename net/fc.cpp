/*
 * Builds a fully connected sigmoid layer and runs its forward, backward and update passes on the
 * kernel path active at the time of the call. Forward leaves its raw sums in pre_activation,
 * backward turns them and the next layer's gradient into one delta per output unit plus the input
 * gradient, and update applies those deltas to the weights. The passes share the layer as their
 * only state, so they run in that order, with the input view still on the same values at the
 * update. The reference versions here fix the order of summation.
 */
#include "net/fc.h"

#include "net/fast_layout.h"
#include "net/kernel_path.h"
#include "net/random.h"
#include "net/update.h"

FcLayer make_fc_layer(int32_t width, int32_t height, int32_t depth, int32_t outputs) {
  const int32_t inputs = static_cast<int32_t>(element_count(width, height, depth));
  FcLayer layer{};
  layer.kind = LayerKind::FullyConnected;
  layer.input_grad = make_tensor(width, height, depth);
  // The view starts with a null pointer and carries only the shape, which the index functions
  // below need; it has to point at real values before a forward pass.
  layer.input = TensorView{nullptr, width, height, depth};
  layer.output = make_tensor(outputs, 1, 1);
  layer.pre_activation.assign(static_cast<std::size_t>(outputs), 0.0f);
  layer.weights = make_tensor(inputs, outputs, 1);
  layer.unit_grads.assign(static_cast<std::size_t>(outputs), GradPair{});
  // Maps a summation step back to the input's position in tensor memory, the inverse of the step
  // order in which each output's row of weights is stored.
  layer.input_of_step.resize(static_cast<std::size_t>(inputs));
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y)
      for (int32_t z = 0; z < depth; ++z)
        layer.input_of_step[fc_step(layer.input, x, y, z)] =
            static_cast<int32_t>(index_of(layer.input, x, y, z));

  // Drawn output by output, input by input in the tensor's order.
  const float scale = FC_INIT_SPAN / static_cast<float>(inputs);
  // The loop order decides which weight receives which draw, so swapping the loops would give
  // other initial weights from the same random sequence.
  for (int32_t n = 0; n < outputs; ++n)
    for (int32_t m = 0; m < inputs; ++m)
      layer.weights.data[fc_weight_index(layer, m, n)] =
          (static_cast<float>(random_draw()) * scale) / static_cast<float>(RANDOM_MAX);

  // The width is rounded up to whole blocks: 10 outputs take 2 blocks, 16 columns. The columns
  // past the last output belong to no unit and start at zero like the rest.
  layer.weights_by_step = make_tensor(blocks_of(outputs) * FAST_LANES, inputs, 1);
  for (int64_t k = 0; k < element_count(layer.weights_by_step); ++k)
    layer.weights_by_step.data[k] = 0.0f;
  layer.input_by_step.assign(static_cast<std::size_t>(inputs), 0.0f);
  layer.grad_by_step.assign(static_cast<std::size_t>(inputs), 0.0f);
  return layer;
}

// Splits m, an input's index in tensor memory, into coordinates and returns where its weight for
// output n is stored. For a 4 × 3 × 2 input, m = 17 has plane 12, so x = 17 % 4 = 1, y = 5 / 4 = 1
// and z = 17 / 12 = 1.
int64_t fc_weight_index(const FcLayer& layer, int64_t m, int32_t n) {
  const TensorView& in = layer.input;
  const int64_t plane = int64_t{in.width} * in.height;
  const int32_t x = static_cast<int32_t>(m % in.width);
  const int32_t y = static_cast<int32_t>(m % plane / in.width);
  const int32_t z = static_cast<int32_t>(m / plane);
  return int64_t{n} * layer.weights.width + fc_step(in, x, y, z);
}

// A path left out of the build has an empty case that returns with output untouched, so the active
// path must be one that was compiled in.
void fc_forward(FcLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      fc_forward_ref(layer);
      return;
    case KernelPath::Portable:
      fc_forward_portable(layer);
      return;
    case KernelPath::Avx2:
#if CNN_AVX2_PATH
      fc_forward_avx2(layer);
#endif
      return;
    case KernelPath::Avx512:
#if CNN_AVX512_PATH
      fc_forward_avx512(layer);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      fc_forward_simd128(layer);
#endif
      return;
  }
}

// The vector paths have the pass only joined with the update (fc_backward_update).
void fc_backward(FcLayer& layer, const Tensor& next) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      fc_backward_ref(layer, next);
      return;
    case KernelPath::Portable:
    case KernelPath::Avx2:
    case KernelPath::Avx512:
    case KernelPath::Simd128:
      fc_backward_portable(layer, next);
      return;
  }
}

// As fc_backward.
void fc_update(FcLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      fc_update_ref(layer);
      return;
    case KernelPath::Portable:
    case KernelPath::Avx2:
    case KernelPath::Avx512:
    case KernelPath::Simd128:
      fc_update_portable(layer);
      return;
  }
}

// The AVX2 and SIMD128 paths have the pass fused: fused, the portable loops measured slower.
void fc_backward_update(FcLayer& layer, const Tensor& next) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
    case KernelPath::Portable:
      // Backward has to come first: it reads the weights the update overwrites, and it writes the
      // deltas the update consumes.
      fc_backward(layer, next);
      fc_update(layer);
      return;
    case KernelPath::Avx2:
#if CNN_AVX2_PATH
      fc_backward_update_avx2(layer, next);
#endif
      return;
    case KernelPath::Avx512:
#if CNN_AVX512_PATH
      fc_backward_update_avx512(layer, next);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      fc_backward_update_simd128(layer, next);
#endif
      return;
  }
}

// pre_activation[n] = Σ input(x, y, z) × w(m, n), output[n] = sigmoid of it.
void fc_forward_ref(FcLayer& layer) {
  const TensorView& in = layer.input;
  const int32_t outputs = layer.output.width;
  for (int32_t n = 0; n < outputs; ++n) {
    float sum = 0.0f;
    // Depth innermost, not memory order: fixes the rounding.
    for (int32_t x = 0; x < in.width; ++x)
      for (int32_t y = 0; y < in.height; ++y)
        for (int32_t z = 0; z < in.depth; ++z)
          sum += at(in, x, y, z) * at(layer.weights, fc_step(in, x, y, z), n, 0);
    // The unsquashed sum is kept because the backward pass recomputes the sigmoid from it.
    layer.pre_activation[n] = sum;
    layer.output.data[n] = fc_sigmoid(sum);
  }
}

// delta[n] = ((1 − s) × s) × next[n] with s the sigmoid recomputed from pre_activation;
// input_grad(m) = Σ w(m, n) × delta[n], added in increasing n from 0.
void fc_backward_ref(FcLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  // Cleared first because each output unit adds its share to every element below.
  for (int64_t k = 0; k < element_count(layer.input_grad); ++k) layer.input_grad.data[k] = 0.0f;
  const int32_t outputs = layer.output.width;
  for (int32_t n = 0; n < outputs; ++n) {
    const float s = fc_sigmoid(layer.pre_activation[n]);
    // For a sum of 0, s is 0.5, so a next gradient of 0.8 gives (0.5 × 0.5) × 0.8 = 0.2. The
    // grouping is part of the result, since regrouping could round differently.
    const float d = ((1.0f - s) * s) * next.data[n];
    layer.unit_grads[n].delta = d;
    for (int32_t x = 0; x < in.width; ++x)
      for (int32_t y = 0; y < in.height; ++y)
        for (int32_t z = 0; z < in.depth; ++z)
          at(layer.input_grad, x, y, z) =
              at(layer.input_grad, x, y, z) + at(layer.weights, fc_step(in, x, y, z), n, 0) * d;
  }
}

// w ← w − (((velocity × 0.6 + delta) × 0.01) × input(m) + w × 1.0000001e-5), per output
// unit's single pair; the pair's velocity is carried forward after all its weights.
void fc_update_ref(FcLayer& layer) {
  const TensorView& in = layer.input;
  const int32_t outputs = layer.output.width;
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    // Shared by all weights of the unit, so it is computed once. Velocity 0.5 and delta 0.2 give
    // (0.3 + 0.2) × 0.01 = 0.005; a weight of 1 with input 2 then drops by 0.01 + 0.00001.
    const float q = unit_step(g);
    for (int32_t x = 0; x < in.width; ++x)
      for (int32_t y = 0; y < in.height; ++y)
        for (int32_t z = 0; z < in.depth; ++z) {
          const float input = at(in, x, y, z);
          // One weight per call, because inputs that differ only in z lie a whole plane apart in
          // memory.
          update_unit_weights(&at(layer.weights, fc_step(in, x, y, z), n, 0), &input, 1, q);
        }
    // Must follow unit_step, which needs the velocity left by the previous update.
    carry_velocity(g);
  }
}
