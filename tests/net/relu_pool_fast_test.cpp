// The fast rectifier and pooling passes against the reference loops, bit for bit, on the
// real shape and on small odd ones, with ties and awkward values in the data.
#include <gtest/gtest.h>

#include "fast_path_fixture.h"
#include "net/layer_passes.h"
#include "net/pool.h"
#include "net/relu.h"

namespace {

struct Shape {
  int32_t width, height, depth;
};

// The real input, then shapes with partial blocks of 8, odd widths and heights (the last
// column or row belongs to no block) and the smallest pooling input.
constexpr Shape SHAPES[] = {{28, 28, 8}, {7, 9, 2}, {3, 1, 1}, {2, 2, 1}, {5, 3, 3}, {33, 6, 2}};

// No operation of these passes takes two NaNs, so even mixed payloads compare bit for bit.
constexpr Mix MIXES[] = {Mix::Plain, Mix::OneNaN, Mix::Specials, Mix::Ties};

void run_relu(KernelPath path, ReluLayer& layer, const Tensor& next) {
  set_kernel_path(path);
  relu_forward(layer);
  relu_backward(layer, next);
}

void run_pool_forward(KernelPath path, PoolLayer& layer) {
  set_kernel_path(path);
  pool_forward(layer);
}

void run_pool_backward(KernelPath path, PoolLayer& layer, const Tensor& next) {
  set_kernel_path(path);
  pool_backward(layer, next);
}

::testing::Message describe(Shape s, Mix mix) {
  return ::testing::Message() << s.width << "x" << s.height << "x" << s.depth << " "
                              << mix_name(mix);
}

// A tensor of the shape, filled with the mix in [−1, 1).
Tensor mixed_tensor(Shape s, Mix mix, TestValues& values) {
  Tensor t = make_tensor(s.width, s.height, s.depth);
  fill_mixed(t, mix, values, -1.0f, 1.0f);
  return t;
}

class ReluFast : public FastPathTest {};
class PoolFast : public FastPathTest {};

TEST_P(ReluFast, ForwardAndBackwardMatchReferenceBitwise) {
  for (const Shape s : SHAPES)
    for (const Mix mix : MIXES) {
      SCOPED_TRACE(describe(s, mix));
      TestValues values(31);
      Tensor input = mixed_tensor(s, mix, values);
      Tensor next = mixed_tensor(s, mix, values);
      ReluLayer reference = make_relu_layer(s.width, s.height, s.depth);
      ReluLayer fast = make_relu_layer(s.width, s.height, s.depth);
      reference.input = view_of(input);
      fast.input = view_of(input);
      fill_unwritten(reference.output, 1);
      fill_unwritten(reference.input_grad, 1);
      fill_unwritten(fast.output, 2);
      fill_unwritten(fast.input_grad, 2);
      run_relu(KernelPath::Reference, reference, next);
      run_relu(path(), fast, next);
      const int64_t count = element_count(input);
      EXPECT_TRUE(same_bits(fast.output.data.get(), reference.output.data.get(), count));
      EXPECT_TRUE(same_bits(fast.input_grad.data.get(), reference.input_grad.data.get(), count));
    }
}

TEST_P(PoolFast, ForwardAndBackwardMatchReferenceBitwise) {
  for (const Shape s : SHAPES)
    for (const Mix mix : MIXES) {
      if (s.width < 2 || s.height < 2) continue;  // a pooling layer needs one whole block
      SCOPED_TRACE(describe(s, mix));
      TestValues values(32);
      Tensor input = mixed_tensor(s, mix, values);
      PoolLayer reference = make_pool_layer(s.width, s.height, s.depth);
      PoolLayer fast = make_pool_layer(s.width, s.height, s.depth);
      Tensor next = reference.output;
      fill_mixed(next, mix, values, -1.0f, 1.0f);
      reference.input = view_of(input);
      fast.input = view_of(input);
      fill_unwritten(reference.output, 1);
      fill_unwritten(reference.input_grad, 1);
      fill_unwritten(fast.output, 2);
      fill_unwritten(fast.input_grad, 2);

      pool_forward_ref(reference);
      run_pool_forward(path(), fast);
      ASSERT_TRUE(same_bits(fast.output.data.get(), reference.output.data.get(),
                            element_count(reference.output)));
      pool_backward_ref(reference, next);
      run_pool_backward(path(), fast, next);
      EXPECT_TRUE(same_bits(fast.input_grad.data.get(), reference.input_grad.data.get(),
                            element_count(input)));
    }
}

// The pooling's backward pass joined to the rectifier's before it, as a training step takes
// them: both gradients as the two reference passes give them, on the paths and even shapes
// that join them; elsewhere the pair declines and writes nothing.
TEST_P(PoolFast, BackwardWithTheRectifierMatchesBothReferencePasses) {
  for (const Shape s : SHAPES)
    for (const Mix mix : MIXES) {
      if (s.width < 2 || s.height < 2) continue;
      SCOPED_TRACE(describe(s, mix));
      TestValues values(33);
      Tensor input = mixed_tensor(s, mix, values);
      ReluLayer relu = make_relu_layer(s.width, s.height, s.depth);
      relu.input = view_of(input);
      relu_forward_ref(relu);
      PoolLayer reference = make_pool_layer(s.width, s.height, s.depth);
      reference.input = view_of(relu.output);
      pool_forward_ref(reference);
      PoolLayer fast = reference;
      Tensor next = make_tensor(reference.output.width, reference.output.height, s.depth);
      fill_mixed(next, mix, values, -1.0f, 1.0f);
      ReluLayer fast_relu = relu;
      fill_unwritten(fast.input_grad, 2);
      fill_unwritten(fast_relu.input_grad, 2);
      const Tensor unwritten = fast_relu.input_grad;

      pool_backward_ref(reference, next);
      relu_backward_ref(relu, reference.input_grad);
      set_kernel_path(path());
      const bool joined = backward_layer_pair(fast, fast_relu, next);
      const int64_t count = element_count(input);
      const bool even = s.width % 2 == 0 && s.height % 2 == 0;
      ASSERT_EQ(joined, (path() == KernelPath::Avx2 || path() == KernelPath::Avx512 ||
                         path() == KernelPath::Simd128) &&
                            even);
      if (!joined) {
        EXPECT_TRUE(same_bits(fast_relu.input_grad.data.get(), unwritten.data.get(), count));
        continue;
      }
      EXPECT_TRUE(same_bits(fast.input_grad.data.get(), reference.input_grad.data.get(), count));
      EXPECT_TRUE(same_bits(fast_relu.input_grad.data.get(), relu.input_grad.data.get(), count));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReluFast, FAST_PATHS, path_name);
INSTANTIATE_TEST_SUITE_P(Paths, PoolFast, FAST_PATHS, path_name);

// The fast pooling paths give each input the single block that output_range names.
TEST(PoolSources, EveryInputFallsInExactlyOneBlock) {
  for (int32_t size = 2; size <= 64; ++size) {
    const PoolLayer layer = make_pool_layer(size, size + 1, 1);
    for (int32_t x = 0; x < size; ++x) {
      const OutputRange r = output_range(layer, x, 0);
      ASSERT_EQ(r.x0, r.x1) << "width " << size << ", x " << x;
      ASSERT_EQ(layer.column_sources[x], r.x0) << "width " << size << ", x " << x;
    }
    for (int32_t y = 0; y <= size; ++y) {
      const OutputRange r = output_range(layer, 0, y);
      ASSERT_EQ(r.y0, r.y1) << "height " << size + 1 << ", y " << y;
      ASSERT_EQ(layer.row_sources[y], r.y0) << "height " << size + 1 << ", y " << y;
    }
  }
}

}  // namespace
