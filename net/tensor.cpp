/*
 * Sizes, allocates and borrows the arrays; new tensors hold indeterminate floats, so callers must
 * write each element before reading it.
 */
#include "net/tensor.h"

#include "net/picture_shape.h"

int64_t element_count(int32_t width, int32_t height, int32_t depth) {
  if (width < 0 || height < 0 || depth < 0) throw std::bad_alloc();
  const int64_t plane = int64_t{width} * height;  // below 2^62: cannot overflow
  // Dividing avoids overflow: at the largest plane, just under 2^62, the quotient is 2, so depth 3
  // throws. A zero plane skips the division.
  if (plane != 0 && depth > INT64_MAX / plane) throw std::bad_alloc();
  return plane * depth;
}

Tensor make_tensor(int32_t width, int32_t height, int32_t depth) {
  return Tensor{Buffer<float>(element_count(width, height, depth)), width, height, depth};
}

GradTensor make_grad_tensor(int32_t width, int32_t height, int32_t depth) {
  GradTensor t{Buffer<GradPair>(element_count(width, height, depth)), width, height, depth};
  // Buffer's memory arrives raw, and updates read the old velocity.
  for (int64_t k = 0; k < t.data.size(); ++k) t.data[k] = GradPair{};
  return t;
}

Sample make_sample(int32_t target_length) {
  return Sample{make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH), make_tensor(target_length, 1, 1)};
}

TensorView view_of(const Tensor& tensor) {
  return TensorView{tensor.data.get(), tensor.width, tensor.height, tensor.depth};
}
