/*
 * Builds a convolution layer and runs its forward pass, backward pass and weight update. The
 * implementation is picked by active_kernel_path, except that a backward pass wanting the input
 * gradient takes the reference loops, which are written out at the end. The passes work on the
 * layer's own state: forward reads input and writes output, backward reads the same input and
 * weights to fill kernel_grads, and the update then changes the weights from those, so they run in
 * that order. Tensors and lookup tables are sized once, when the layer is made.
 */
#include "net/conv.h"

#include "net/fast_layout.h"
#include "net/kernel_path.h"
#include "net/random.h"
#include "net/update.h"

namespace {

// The caches and scratch of the fast paths: everything that depends only on the shapes.
void prepare_fast_paths(ConvLayer& layer) {
  const TensorView& in = layer.input;
  const int32_t window = layer.window;
  const Tensor& kernel = layer.kernels[0];
  const auto steps = static_cast<int32_t>(element_count(kernel));
  layer.step_of_weight.resize(static_cast<std::size_t>(steps));
  layer.step_offsets.resize(static_cast<std::size_t>(steps));
  for (int32_t i = 0; i < window; ++i)
    for (int32_t j = 0; j < window; ++j)
      for (int32_t z = 0; z < in.depth; ++z) {
        // The two tables meet at the step: one leads from a weight's index in its kernel to its
        // step, the other from the step to the input element that weight multiplies, as an offset
        // from the window's corner.
        const int32_t step = conv_step(i, j, z, window, in.depth);
        layer.step_of_weight[index_of(kernel, i, j, z)] = step;
        layer.step_offsets[step] = static_cast<int32_t>(index_of(in, i, j, z));
      }

  const Tensor& out = layer.output;
  layer.kernels_by_step = make_tensor(CONV_KERNELS, steps, 1);
  layer.kernels_by_lane = make_tensor(FAST_LANES, CONV_KERNELS, steps);
  layer.next_by_position = make_tensor(CONV_KERNELS, out.width * out.height, 1);

  const auto input_count = static_cast<int32_t>(element_count(in.width, in.height, in.depth));
  layer.input_by_position = make_tensor(input_count + WIDEST_LANES, 1, 1);
  // Cleared to the end, so the padding past the last input element starts as zeros and not as
  // whatever the memory held.
  for (int64_t e = 0; e < input_count + WIDEST_LANES; ++e) layer.input_by_position.data[e] = 0.0f;
  // Rounded up to whole vectors: if WIDEST_LANES were 16, 576 outputs would stay 576 and 577 would
  // become 592.
  const int32_t plane = (out.width * out.height + WIDEST_LANES - 1) / WIDEST_LANES * WIDEST_LANES;
  layer.next_by_column = make_tensor(plane, 1, 1);
  for (int64_t e = 0; e < plane; ++e) layer.next_by_column.data[e] = 0.0f;
  // Entries in the padding keep 0, which is still a position inside the input.
  layer.position_of_column.assign(static_cast<std::size_t>(plane), 0);
  // Columns count j fastest, input positions i fastest. For an input 28 wide and 1 deep and an
  // output 24 high, i = 2, j = 3 is column 51 at position 86.
  for (int32_t i = 0; i < out.width; ++i)
    for (int32_t j = 0; j < out.height; ++j)
      layer.position_of_column[i * out.height + j] = (j * in.width + i) * in.depth;
  // A list is written a vector at a time, up to 7 entries past its last (AVX2).
  layer.nonzero_positions.resize(static_cast<std::size_t>(plane + FAST_LANES));
  layer.nonzero_grads = make_tensor(plane + FAST_LANES, 1, 1);
}

}  // namespace

ConvLayer make_conv_layer(int32_t width, int32_t height, int32_t depth) {
  ConvLayer layer{};
  layer.kind = LayerKind::Conv;
  layer.input_grad = make_tensor(width, height, depth);
  // Zeros until a backward pass writes it; a training step's fast paths never do.
  for (int64_t k = 0; k < element_count(layer.input_grad); ++k) layer.input_grad.data[k] = 0.0f;
  // Only the shape is known here; the data pointer must be set before a forward pass reads it.
  layer.input = TensorView{nullptr, width, height, depth};
  // Only whole windows count, without padding: a width of 28 with a window of 5 gives 24 outputs
  // at stride 1 and 12 at stride 2, where the last input column is left over. The input must be at
  // least one window wide and high.
  layer.output = make_tensor((width - CONV_WINDOW) / CONV_STRIDE + 1,
                             (height - CONV_WINDOW) / CONV_STRIDE + 1, CONV_KERNELS);
  layer.stride = CONV_STRIDE;
  layer.window = CONV_WINDOW;

  // One over the number of weights in a kernel, so a draw from 0 to RANDOM_MAX becomes a weight
  // from 0 to 0.04 for a 5 × 5 × 1 kernel. The draw is scaled before it is divided; the other
  // order can round differently and change the starting weights.
  const float scale = 1.0f / static_cast<float>(CONV_WINDOW * CONV_WINDOW * depth);
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    Tensor kernel = make_tensor(CONV_WINDOW, CONV_WINDOW, depth);
    // x outermost, z innermost: fixes which draw becomes which weight.
    for (int32_t x = 0; x < CONV_WINDOW; ++x)
      for (int32_t y = 0; y < CONV_WINDOW; ++y)
        for (int32_t z = 0; z < depth; ++z)
          at(kernel, x, y, z) =
              (static_cast<float>(random_draw()) * scale) / static_cast<float>(RANDOM_MAX);
    layer.kernels.push_back(std::move(kernel));
  }
  for (int32_t k = 0; k < CONV_KERNELS; ++k)
    layer.kernel_grads.push_back(make_grad_tensor(CONV_WINDOW, CONV_WINDOW, depth));
  // Comes last, because it takes its sizes from the first kernel, the input's shape and the
  // output's shape.
  prepare_fast_paths(layer);
  return layer;
}

// The outputs whose window covers input (x, y), both ends included. With stride 1, window 5 and 24
// outputs across, x = 2 is covered by outputs 0 to 2 and x = 27 by output 23 alone.
OutputRange output_range(const ConvLayer& layer, int32_t x, int32_t y) {
  return output_range(layer.stride, layer.window, layer.output.width, layer.output.height,
                      static_cast<int32_t>(layer.kernels.size()), x, y);
}

// A case whose path is not built in does nothing and leaves the old output, so active_kernel_path
// has to name a path this build holds.
void conv_forward(ConvLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      conv_forward_ref(layer);
      return;
    case KernelPath::Portable:
      conv_forward_portable(layer);
      return;
    case KernelPath::Avx2:
#if CNN_AVX2_PATH
      conv_forward_avx2(layer);
#endif
      return;
    case KernelPath::Avx512:
#if CNN_AVX512_PATH
      conv_forward_avx512(layer);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      conv_forward_simd128(layer);
#endif
      return;
  }
}

// The AVX2, AVX-512F and SIMD128 paths write the rectifier's values as they store the output.
bool conv_forward_rectified(ConvLayer& layer, Tensor& rectified) {
  // On false nothing has been written, and the caller still has to run conv_forward and the
  // rectifier. The counts must match because `rectified` receives one value for each output
  // element.
  if (element_count(rectified) != element_count(layer.output)) return false;
  switch (active_kernel_path()) {
    case KernelPath::Reference:
    case KernelPath::Portable:
      return false;
    case KernelPath::Avx2:
#if CNN_AVX2_PATH
      conv_forward_avx2(layer, rectified.data.get());
      return true;
#else
      return false;
#endif
    case KernelPath::Avx512:
#if CNN_AVX512_PATH
      conv_forward_avx512(layer, rectified.data.get());
      return true;
#else
      return false;
#endif
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      conv_forward_simd128(layer, rectified.data.get());
      return true;
#else
      return false;
#endif
  }
  return false;
}

void conv_backward(ConvLayer& layer, const Tensor& next, BackwardScope scope) {
  // The other paths fill only the kernel deltas, so a caller that needs input_grad gets the
  // reference loops whatever path is active.
  if (scope == BackwardScope::WithInputGrad) {
    conv_backward_ref(layer, next);
    return;
  }
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      conv_backward_ref(layer, next);
      return;
    case KernelPath::Portable:
      conv_kernel_deltas_portable(layer, next);
      return;
    case KernelPath::Avx2:
#if CNN_AVX2_PATH
      conv_kernel_deltas_avx2(layer, next);
#endif
      return;
    case KernelPath::Avx512:
#if CNN_AVX512_PATH
      conv_kernel_deltas_avx512(layer, next);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      conv_kernel_deltas_simd128(layer, next);
#endif
      return;
  }
}

void conv_update(ConvLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      conv_update_ref(layer);
      return;
    case KernelPath::Portable:
      conv_update_portable(layer);
      return;
    // AVX-512 has no update of its own and shares the AVX2 one, so that path needs CNN_AVX2_PATH
    // as well.
    case KernelPath::Avx2:
    case KernelPath::Avx512:
#if CNN_AVX2_PATH
      conv_update_avx2(layer);
#endif
      return;
    case KernelPath::Simd128:
#if CNN_SIMD128_PATH
      conv_update_simd128(layer);
#endif
      return;
  }
}

// output(x, y, k) = Σ input(x·stride + i, y·stride + j, z) × K_k(i, j, z),
// summed i outer, j, z innermost, from 0.0.
void conv_forward_ref(ConvLayer& layer) {
  const TensorView& in = layer.input;
  const int32_t kernel_count = static_cast<int32_t>(layer.kernels.size());
  for (int32_t k = 0; k < kernel_count; ++k) {
    const Tensor& kernel = layer.kernels[k];
    for (int32_t x = 0; x < layer.output.width; ++x)
      for (int32_t y = 0; y < layer.output.height; ++y) {
        // Float addition is not associative: another loop order could change the last bits of the
        // sum.
        float sum = 0.0f;
        for (int32_t i = 0; i < layer.window; ++i)
          for (int32_t j = 0; j < layer.window; ++j)
            for (int32_t z = 0; z < in.depth; ++z)
              sum += at(in, x * layer.stride + i, y * layer.stride + j, z) * at(kernel, i, j, z);
        at(layer.output, x, y, k) = sum;
      }
  }
}

// input_grad(x, y, z) = Σ K_k(u, v, z) × next(i, j, k) over the outputs (i, j, k) covering
// (x, y), with (u, v) = (x − i·stride, y − j·stride); each kernel delta gathers
// input × next in the same visit order, input x outermost, y inner.
void conv_backward_ref(ConvLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  // The deltas are summed up below, so they start from 0 on each call; without this the previous
  // call's would be added in.
  for (GradTensor& grads : layer.kernel_grads)
    for (int32_t i = 0; i < layer.window; ++i)
      for (int32_t j = 0; j < layer.window; ++j)
        for (int32_t z = 0; z < in.depth; ++z) at(grads, i, j, z).delta = 0.0f;

  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y) {
      const OutputRange r = output_range(layer, x, y);
      for (int32_t z = 0; z < in.depth; ++z) {
        float sum = 0.0f;
        for (int32_t i = r.x0; i <= r.x1; ++i)
          for (int32_t j = r.y0; j <= r.y1; ++j)
            for (int32_t k = r.z0; k <= r.z1; ++k) {
              const float g = at(next, i, j, k);
              // The weight that joined input x to output i in the forward pass: at stride 1, x = 2
              // and i = 0 give u = 2. output_range keeps u and v inside the window, so no check is
              // needed here.
              const int32_t u = x - i * layer.stride;
              const int32_t v = y - j * layer.stride;
              sum += at(layer.kernels[k], u, v, z) * g;
              GradPair& pair = at(layer.kernel_grads[k], u, v, z);
              pair.delta = at(in, x, y, z) * g + pair.delta;
            }
        // Overwrites the last pass's value. An input element that no window covers has an empty
        // range and gets 0.
        at(layer.input_grad, x, y, z) = sum;
      }
    }
}

// Each weight by update_kernel_weights, in the kernel's index order.
void conv_update_ref(ConvLayer& layer) {
  const int32_t kernel_count = static_cast<int32_t>(layer.kernels.size());
  for (int32_t k = 0; k < kernel_count; ++k) {
    Tensor& kernel = layer.kernels[k];
    GradTensor& grads = layer.kernel_grads[k];
    // One weight a call, so nothing here depends on how the weights and their gradients lie in
    // memory.
    for (int32_t i = 0; i < layer.window; ++i)
      for (int32_t j = 0; j < layer.window; ++j)
        for (int32_t z = 0; z < kernel.depth; ++z)
          update_kernel_weights(&at(kernel, i, j, z), &at(grads, i, j, z), 1);
  }
}
