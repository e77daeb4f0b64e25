// The fast convolution passes against the reference loops, bit for bit, on the real shape
// and on small odd ones, with awkward values in the data.
#include <gtest/gtest.h>

#include "fast_path_fixture.h"
#include "net/layer_passes.h"
#include "net/conv.h"
#include "net/random.h"
#include "net/relu.h"

namespace {

struct Shape {
  int32_t width, height, depth;
};

// The real input, then shapes whose widths leave partial blocks of 8 (of up to half a block,
// which rows share, in even and odd numbers of rows, and of more), that the forward tiles of
// 3 and 2 blocks cover whole or leave a block or a partial block after, and whose depths are
// not multiples of the channels taken together; the same for blocks of 16 (output widths 12,
// 14, 16, 17, 24, 28, 30, 32 and 41; 3 vectors of 16 (u, z) at depth 7).
constexpr Shape SHAPES[] = {{32, 32, 3}, {7, 9, 2},   {6, 5, 1},   {5, 5, 1},  {13, 11, 4},
                            {45, 10, 5}, {20, 6, 3},  {28, 6, 2},  {18, 7, 1}, {16, 9, 3},
                            {36, 8, 3},  {34, 7, 2},  {21, 6, 7}};

// How the input and gradient, and how the kernels are made. Finite kernels and kernels
// with NaNs or infinities take different routes through the fast backward pass.
struct Mixes {
  Mix data, kernels;
};
constexpr Mixes MIXES[] = {{Mix::Plain, Mix::Plain},       {Mix::OneNaN, Mix::Plain},
                           {Mix::OneNaN, Mix::OneNaN},     {Mix::Specials, Mix::Plain},
                           {Mix::Specials, Mix::Specials}};

bool any_nan(Mixes m) { return payloads_meet(m.data) || payloads_meet(m.kernels); }

::testing::Message describe(Shape s, Mixes m) {
  return ::testing::Message() << s.width << "x" << s.height << "x" << s.depth << ", data "
                              << mix_name(m.data) << ", kernels " << mix_name(m.kernels);
}

void run_forward(KernelPath path, ConvLayer& layer) {
  set_kernel_path(path);
  conv_forward(layer);
}

void run_backward(KernelPath path, ConvLayer& layer, const Tensor& next,
                  BackwardScope scope = BackwardScope::WithInputGrad) {
  set_kernel_path(path);
  conv_backward(layer, next, scope);
}

constexpr BackwardScope SCOPES[] = {BackwardScope::WithInputGrad, BackwardScope::WeightGradsOnly};

void run_update(KernelPath path, ConvLayer& layer) {
  set_kernel_path(path);
  conv_update(layer);
}

// The same layer twice (the generator reset before each), the same input and gradient.
struct ConvPair {
  ConvLayer reference;
  ConvLayer fast;
  Tensor input;
  Tensor next;

  ConvPair(Shape s, Mixes mixes, uint32_t seed) {
    random_reset();
    reference = make_conv_layer(s.width, s.height, s.depth);
    random_reset();
    fast = make_conv_layer(s.width, s.height, s.depth);
    TestValues values(seed);
    input = make_tensor(s.width, s.height, s.depth);
    fill_mixed(input, mixes.data, values, 0.0f, 1.0f);
    next = make_tensor(s.width - 4, s.height - 4, 8);
    fill_mixed(next, mixes.data, values, -1.0f, 1.0f);
    for (size_t k = 0; k < fast.kernels.size(); ++k) {
      fill_mixed(fast.kernels[k], mixes.kernels, values, -0.1f, 0.1f);
      reference.kernels[k] = fast.kernels[k];
    }
    reference.input = view_of(input);
    fast.input = view_of(input);
  }
};

::testing::AssertionResult same_parameters(const ConvLayer& a, const ConvLayer& b, bool nan) {
  for (size_t k = 0; k < a.kernels.size(); ++k) {
    const int64_t count = element_count(a.kernels[k]);
    auto same = same_results(a.kernels[k].data.get(), b.kernels[k].data.get(), count, nan);
    if (!same) return same << " in kernel " << k;
    for (int64_t e = 0; e < count; ++e) {
      const GradPair& pa = a.kernel_grads[k].data[e];
      const GradPair& pb = b.kernel_grads[k].data[e];
      same = same_results(&pa.delta, &pb.delta, 1, nan);
      if (!same) return same << " in delta " << e << " of kernel " << k;
      same = same_results(&pa.velocity, &pb.velocity, 1, nan);
      if (!same) return same << " in velocity " << e << " of kernel " << k;
    }
  }
  return ::testing::AssertionSuccess();
}

class ConvFast : public FastPathTest {};

TEST_P(ConvFast, ForwardMatchesReferenceBitwise) {
  for (const Shape s : SHAPES)
    for (const Mixes m : MIXES) {
      SCOPED_TRACE(describe(s, m));
      ConvPair p(s, m, 11);
      fill_unwritten(p.reference.output, 1);
      fill_unwritten(p.fast.output, 2);
      conv_forward_ref(p.reference);
      run_forward(path(), p.fast);
      EXPECT_TRUE(same_results(p.fast.output.data.get(), p.reference.output.data.get(),
                               element_count(p.reference.output), any_nan(m)));
    }
}

// The convolution and the rectifier after it as one pass (AVX2 and SIMD128): both outputs are the
// reference passes' bits, the rectifier's input is the convolution's output, and every other
// path declines, having run neither.
TEST_P(ConvFast, ForwardWithTheRectifierMatchesBothReferencePasses) {
  for (const Shape s : SHAPES)
    for (const Mixes m : MIXES) {
      SCOPED_TRACE(describe(s, m));
      ConvPair p(s, m, 14);
      ReluLayer reference_relu = make_relu_layer(s.width - 4, s.height - 4, 8);
      ReluLayer fast_relu = make_relu_layer(s.width - 4, s.height - 4, 8);
      conv_forward_ref(p.reference);
      reference_relu.input = view_of(p.reference.output);
      relu_forward_ref(reference_relu);
      fill_unwritten(p.fast.output, 2);
      fill_unwritten(fast_relu.output, 2);
      set_kernel_path(path());
      const bool fused = forward_layer_pair(p.fast, fast_relu, view_of(p.input));
      ASSERT_EQ(fused, path() == KernelPath::Avx2 || path() == KernelPath::Avx512 ||
                           path() == KernelPath::Simd128);
      if (!fused) continue;
      const int64_t count = element_count(p.reference.output);
      EXPECT_TRUE(same_results(p.fast.output.data.get(), p.reference.output.data.get(), count,
                               any_nan(m)));
      EXPECT_TRUE(same_results(fast_relu.output.data.get(), reference_relu.output.data.get(),
                               count, any_nan(m)));
      EXPECT_EQ(fast_relu.input.data, p.fast.output.data.get());
    }
}

// How the gradient is made: as the data, or with three values in four ±0, as a training
// step's is after pooling (the AVX2 kernel deltas then take its nonzero values alone, when
// every input is finite), the input as the data or plain.
enum class Next { AsData, MostlyZero, MostlyZeroPlainInput };
constexpr Next NEXTS[] = {Next::AsData, Next::MostlyZero, Next::MostlyZeroPlainInput};

const char* next_name(Next n) {
  switch (n) {
    case Next::AsData:
      return "as the data";
    case Next::MostlyZero:
      return "mostly zeros";
    case Next::MostlyZeroPlainInput:
      return "mostly zeros, plain input";
  }
  return "?";
}

void make_next(ConvPair& p, Next n, TestValues& values) {
  if (n == Next::AsData) return;
  if (n == Next::MostlyZeroPlainInput) fill_mixed(p.input, Mix::Plain, values, 0.0f, 1.0f);
  for (int64_t e = 0; e < element_count(p.next); ++e)
    if (values.next(0.0f, 4.0f) < 3.0f)
      p.next.data[e] = values.next(0.0f, 2.0f) < 1.0f ? 0.0f : -0.0f;
}

// With the input gradient (the reference's pass on every path) and without it (the kernel
// deltas of the fast path, as a step asks for them, leaving the input gradient alone).
TEST_P(ConvFast, BackwardMatchesReferenceBitwise) {
  for (const BackwardScope scope : SCOPES)
  for (const Shape s : SHAPES)
    for (const Mixes m : MIXES)
      for (const Next n : NEXTS) {
        SCOPED_TRACE(describe(s, m) << ", gradient " << next_name(n)
                     << (scope == BackwardScope::WithInputGrad ? ", with" : ", without")
                     << " the input gradient");
        ConvPair p(s, m, 12);
        TestValues next_values(14);
        make_next(p, n, next_values);
        conv_forward_ref(p.reference);
        run_forward(path(), p.fast);
        fill_unwritten(p.reference.input_grad, 1);
        fill_unwritten(p.fast.input_grad, 2);
        // Deltas unwritten (a NaN payload no arithmetic makes), velocities to be left alone.
        TestValues values(13);
        for (size_t k = 0; k < p.fast.kernel_grads.size(); ++k)
          for (int64_t e = 0; e < element_count(p.fast.kernel_grads[k]); ++e) {
            const float velocity = mixed_value(m.data, values, -1.0f, 1.0f);
            fill_unwritten(&p.reference.kernel_grads[k].data[e].delta, 1, 1);
            fill_unwritten(&p.fast.kernel_grads[k].data[e].delta, 1, 2);
            p.reference.kernel_grads[k].data[e].velocity = velocity;
            p.fast.kernel_grads[k].data[e].velocity = velocity;
          }
        conv_backward_ref(p.reference, p.next);
        run_backward(path(), p.fast, p.next, scope);
        if (scope == BackwardScope::WithInputGrad) {
          EXPECT_TRUE(same_results(p.fast.input_grad.data.get(),
                                   p.reference.input_grad.data.get(),
                                   element_count(p.reference.input_grad), any_nan(m)));
        } else {
          Tensor unwritten = make_tensor(s.width, s.height, s.depth);
          fill_unwritten(unwritten, 2);
          EXPECT_TRUE(same_bits(p.fast.input_grad.data.get(), unwritten.data.get(),
                                element_count(unwritten)));
        }
        EXPECT_TRUE(same_parameters(p.fast, p.reference, any_nan(m)));
      }
}

TEST_P(ConvFast, UpdateMatchesReferenceBitwise) {
  for (const Shape s : SHAPES)
    for (const Mixes m : MIXES) {
      SCOPED_TRACE(describe(s, m));
      ConvPair p(s, m, 14);
      TestValues values(15);
      for (size_t k = 0; k < p.fast.kernels.size(); ++k)
        for (int64_t e = 0; e < element_count(p.fast.kernel_grads[k]); ++e) {
          const float delta = mixed_value(m.data, values, -1.0f, 1.0f);
          const float velocity = mixed_value(m.data, values, -1.0f, 1.0f);
          p.fast.kernel_grads[k].data[e] = GradPair{delta, velocity};
          p.reference.kernel_grads[k].data[e] = GradPair{delta, velocity};
        }
      conv_update_ref(p.reference);
      run_update(path(), p.fast);
      EXPECT_TRUE(same_parameters(p.fast, p.reference, any_nan(m)));
    }
}

// The scratch the fast paths keep in the layer is refreshed from the layer on every pass:
// kernels and gradients changed between passes are seen.
TEST_P(ConvFast, PassesReadTheCurrentKernelsNotAStaleCopy) {
  ConvPair p({12, 10, 3}, {Mix::Plain, Mix::Plain}, 16);
  run_forward(path(), p.fast);
  run_backward(path(), p.fast, p.next);
  TestValues values(17);
  for (size_t k = 0; k < p.fast.kernels.size(); ++k) {
    fill_mixed(p.fast.kernels[k], Mix::Plain, values, -1.0f, 1.0f);
    p.reference.kernels[k] = p.fast.kernels[k];
  }
  fill_mixed(p.next, Mix::Plain, values, -1.0f, 1.0f);
  conv_forward_ref(p.reference);
  run_forward(path(), p.fast);
  EXPECT_TRUE(same_bits(p.fast.output.data.get(), p.reference.output.data.get(),
                        element_count(p.reference.output)));
  conv_backward_ref(p.reference, p.next);
  run_backward(path(), p.fast, p.next);
  EXPECT_TRUE(same_bits(p.fast.input_grad.data.get(), p.reference.input_grad.data.get(),
                        element_count(p.reference.input_grad)));
  EXPECT_TRUE(same_parameters(p.fast, p.reference, false));
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvFast, FAST_PATHS, path_name);

}  // namespace
