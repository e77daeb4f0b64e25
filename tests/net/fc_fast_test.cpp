// The fast fully connected passes against the reference loops, bit for bit, on the real
// shapes and on small odd ones, with awkward values in the data.
#include <gtest/gtest.h>

#include <vector>

#include "fast_path_fixture.h"
#include "net/fc.h"
#include "net/four_layer_network.h"
#include "net/random.h"

namespace {

struct Shape {
  int32_t width, height, depth, outputs;
};

// The two real layers, then odd input counts and output counts around the lane widths (8,
// and 16 with more groups than are summed side by side and last groups of either width).
constexpr Shape SHAPES[] = {{POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 5},
                            {POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 20},
                            {1, 1, 1, 1},
                            {3, 1, 1, 1},
                            {5, 3, 1, 3},
                            {7, 3, 2, 7},
                            {3, 3, 1, 9},
                            {17, 1, 1, 17},
                            {9, 5, 3, 17},
                            {11, 7, 1, 33},
                            {2, 3, 5, 8},
                            {8, 3, 8, 9},
                            {5, 2, 8, 3},
                            {6, 4, 2, 52},
                            {5, 5, 3, 30}};

constexpr Mix MIXES[] = {Mix::Plain, Mix::OneNaN, Mix::Specials, Mix::Ties};

void run_forward(KernelPath path, FcLayer& layer) {
  set_kernel_path(path);
  fc_forward(layer);
}

void run_backward(KernelPath path, FcLayer& layer, const Tensor& next) {
  set_kernel_path(path);
  fc_backward(layer, next);
}

void run_update(KernelPath path, FcLayer& layer) {
  set_kernel_path(path);
  fc_update(layer);
}

// The same layer twice, with the same weights, input and gradient, all drawn from `mix`.
// Weights span ±4/I so that some sums saturate the sigmoid.
struct FcPair {
  FcLayer reference;
  FcLayer fast;
  Tensor input;
  Tensor next;

  FcPair(Shape s, Mix mix, uint32_t seed) {
    random_reset();
    reference = make_fc_layer(s.width, s.height, s.depth, s.outputs);
    random_reset();
    fast = make_fc_layer(s.width, s.height, s.depth, s.outputs);
    TestValues values(seed);
    const float span = 4.0f / static_cast<float>(fast.weights.width) + 0.5f;
    fill_mixed(fast.weights, mix, values, -span, span);
    reference.weights = fast.weights;
    input = make_tensor(s.width, s.height, s.depth);
    fill_mixed(input, mix, values, 0.0f, 4.0f);
    next = make_tensor(s.outputs, 1, 1);
    fill_mixed(next, mix, values, -1.0f, 1.0f);
    reference.input = view_of(input);
    fast.input = view_of(input);
  }
};

::testing::AssertionResult same_state(const FcLayer& a, const FcLayer& b, bool nan) {
  auto same = same_results(a.output.data.get(), b.output.data.get(), element_count(a.output), nan);
  if (!same) return same << " in output";
  same = same_results(a.pre_activation.data(), b.pre_activation.data(),
                      static_cast<int64_t>(a.pre_activation.size()), nan);
  if (!same) return same << " in pre_activation";
  same = same_results(a.input_grad.data.get(), b.input_grad.data.get(),
                      element_count(a.input_grad), nan);
  if (!same) return same << " in input_grad";
  same = same_results(a.weights.data.get(), b.weights.data.get(), element_count(a.weights), nan);
  if (!same) return same << " in weights";
  for (size_t n = 0; n < a.unit_grads.size(); ++n) {
    same = same_results(&a.unit_grads[n].delta, &b.unit_grads[n].delta, 1, nan);
    if (!same) return same << " in delta " << n;
    same = same_results(&a.unit_grads[n].velocity, &b.unit_grads[n].velocity, 1, nan);
    if (!same) return same << " in velocity " << n;
  }
  return ::testing::AssertionSuccess();
}

void mark_unwritten(FcLayer& layer, uint32_t payload) {
  fill_unwritten(layer.output, payload);
  fill_unwritten(layer.pre_activation.data(), static_cast<int64_t>(layer.pre_activation.size()),
                 payload);
  fill_unwritten(layer.input_grad, payload);
  for (GradPair& g : layer.unit_grads) fill_unwritten(&g.delta, 1, payload);
}

class FcFast : public FastPathTest {};

// Forward, backward and update in turn, each compared on everything the layer holds. With
// one NaN payload the forward pass is compared bit for bit; after it the sigmoid's negation
// has made a second payload (the sign flipped), which meets the first in the backward pass.
TEST_P(FcFast, PassesMatchReferenceBitwise) {
  for (const Shape s : SHAPES)
    for (const Mix mix : MIXES) {
      SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << "x" << s.depth << " -> "
                                        << s.outputs << " " << mix_name(mix));
      FcPair p(s, mix, 21);
      mark_unwritten(p.reference, 1);
      mark_unwritten(p.fast, 2);
      fc_forward_ref(p.reference);
      run_forward(path(), p.fast);
      ASSERT_TRUE(same_results(p.fast.output.data.get(), p.reference.output.data.get(),
                               s.outputs, payloads_meet(mix)))
          << "forward output";
      ASSERT_TRUE(same_results(p.fast.pre_activation.data(), p.reference.pre_activation.data(),
                               s.outputs, payloads_meet(mix)))
          << "forward pre_activation";

      const bool nan = mix != Mix::Plain;
      fc_backward_ref(p.reference, p.next);
      run_backward(path(), p.fast, p.next);
      ASSERT_TRUE(same_state(p.fast, p.reference, nan)) << "after backward";

      TestValues values(22);
      for (size_t n = 0; n < p.fast.unit_grads.size(); ++n) {
        const float velocity = mixed_value(mix, values, -1.0f, 1.0f);
        p.fast.unit_grads[n].velocity = velocity;
        p.reference.unit_grads[n].velocity = velocity;
      }
      fc_update_ref(p.reference);
      run_update(path(), p.fast);
      EXPECT_TRUE(same_state(p.fast, p.reference, nan)) << "after update";
    }
}

// The one pass over the weights against the reference's backward pass and then its update,
// on everything the layer holds, from velocities that are not zero.
TEST_P(FcFast, BackwardUpdateMatchesReferenceBackwardThenUpdate) {
  for (const Shape s : SHAPES)
    for (const Mix mix : MIXES) {
      SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << "x" << s.depth << " -> "
                                        << s.outputs << " " << mix_name(mix));
      FcPair p(s, mix, 25);
      mark_unwritten(p.reference, 1);
      mark_unwritten(p.fast, 2);
      fc_forward_ref(p.reference);
      fc_forward_ref(p.fast);
      TestValues values(26);
      for (size_t n = 0; n < p.fast.unit_grads.size(); ++n) {
        const float velocity = mixed_value(mix, values, -1.0f, 1.0f);
        p.fast.unit_grads[n].velocity = velocity;
        p.reference.unit_grads[n].velocity = velocity;
      }
      fc_backward_ref(p.reference, p.next);
      fc_update_ref(p.reference);
      set_kernel_path(path());
      fc_backward_update(p.fast, p.next);
      EXPECT_TRUE(same_state(p.fast, p.reference, mix != Mix::Plain));
    }
}

// Weights changed between passes are seen: the portable and SIMD128 forward passes read a
// step-by-step copy, which every forward pass makes afresh.
TEST_P(FcFast, ForwardReadsTheCurrentWeightsNotAStaleCopy) {
  FcPair p({POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 20}, Mix::Plain, 23);
  run_forward(path(), p.fast);
  TestValues values(24);
  fill_mixed(p.fast.weights, Mix::Plain, values, -0.01f, 0.01f);
  p.reference.weights = p.fast.weights;
  fc_forward_ref(p.reference);
  run_forward(path(), p.fast);
  EXPECT_TRUE(same_bits(p.fast.pre_activation.data(), p.reference.pre_activation.data(), 20));
}

INSTANTIATE_TEST_SUITE_P(Paths, FcFast, FAST_PATHS, path_name);

// Passes of one layer on changing paths, the path switched between any two of them.
enum class Op { Forward, Backward, Update, BackwardUpdate };

struct PathStep {
  KernelPath path;
  Op op;
};

struct PathSequence {
  const char* name;
  std::vector<PathStep> steps;
};

constexpr KernelPath REF = KernelPath::Reference;
constexpr KernelPath PORTABLE = KernelPath::Portable;
constexpr KernelPath AVX2 = KernelPath::Avx2;
constexpr KernelPath SIMD128 = KernelPath::Simd128;

const PathSequence PATH_SEQUENCES[] = {
    {"avx2 alone",
     {{AVX2, Op::Forward}, {AVX2, Op::BackwardUpdate}, {AVX2, Op::Forward},
      {AVX2, Op::Backward}, {AVX2, Op::Update}, {AVX2, Op::Forward}}},
    {"reference update between avx2 passes",
     {{AVX2, Op::Forward}, {REF, Op::Backward}, {REF, Op::Update}, {AVX2, Op::Forward},
      {AVX2, Op::BackwardUpdate}, {AVX2, Op::Forward}}},
    {"portable update between avx2 passes",
     {{AVX2, Op::Forward}, {PORTABLE, Op::Backward}, {PORTABLE, Op::Update},
      {AVX2, Op::Forward}, {AVX2, Op::BackwardUpdate}, {AVX2, Op::Forward}}},
    {"portable forward, then avx2 updates",
     {{PORTABLE, Op::Forward}, {AVX2, Op::BackwardUpdate}, {AVX2, Op::Forward},
      {AVX2, Op::BackwardUpdate}, {PORTABLE, Op::Forward}, {AVX2, Op::Forward}}},
    {"reference forward before avx2 updates",
     {{REF, Op::Forward}, {AVX2, Op::BackwardUpdate}, {AVX2, Op::Forward},
      {REF, Op::BackwardUpdate}, {AVX2, Op::Backward}, {AVX2, Op::Update}, {AVX2, Op::Forward}}},
    {"reference update between portable passes",
     {{PORTABLE, Op::Forward}, {REF, Op::BackwardUpdate}, {PORTABLE, Op::Forward},
      {PORTABLE, Op::BackwardUpdate}, {REF, Op::Forward}, {PORTABLE, Op::Forward}}},
    {"simd128 and portable updates in turn",
     {{SIMD128, Op::Forward}, {PORTABLE, Op::BackwardUpdate}, {SIMD128, Op::Forward},
      {SIMD128, Op::BackwardUpdate}, {PORTABLE, Op::Forward}, {SIMD128, Op::Forward}}},
};

void run_on_path(KernelPath path, Op op, FcLayer& layer, const Tensor& next) {
  set_kernel_path(path);
  switch (op) {
    case Op::Forward:
      fc_forward(layer);
      return;
    case Op::Backward:
      fc_backward(layer, next);
      return;
    case Op::Update:
      fc_update(layer);
      return;
    case Op::BackwardUpdate:
      fc_backward_update(layer, next);
      return;
  }
}

class FcPathSwitch : public ::testing::Test {
 protected:
  void TearDown() override { set_kernel_path(best_kernel_path()); }
};

// Every sequence against the reference loops alone, after every pass, on the real shapes and
// one with a partial last group of outputs and a partial last block of inputs, with
// infinities and NaNs among the values: no fast path may carry anything from one pass to a
// later one that another path's pass leaves behind.
TEST_F(FcPathSwitch, SwitchingPathsBetweenPassesKeepsTheReferenceBits) {
  constexpr Shape SWITCH_SHAPES[] = {{POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 5},
                                     {POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 20},
                                     {9, 5, 3, 17}};
  for (const PathSequence& sequence : PATH_SEQUENCES) {
    bool runs = true;
    for (const PathStep& step : sequence.steps) runs = runs && kernel_path_runs(step.path);
    if (!runs) continue;
    for (const Shape s : SWITCH_SHAPES)
      for (const Mix mix : {Mix::Plain, Mix::Specials}) {
        SCOPED_TRACE(::testing::Message() << sequence.name << ", " << s.width << "x" << s.height
                                          << "x" << s.depth << " -> " << s.outputs << " "
                                          << mix_name(mix));
        FcPair p(s, mix, 27);
        const bool nan = mix != Mix::Plain;
        for (size_t k = 0; k < sequence.steps.size(); ++k) {
          const PathStep step = sequence.steps[k];
          SCOPED_TRACE(::testing::Message() << "pass " << k << " on " << kernel_path_name(step.path));
          run_on_path(REF, step.op, p.reference, p.next);
          run_on_path(step.path, step.op, p.fast, p.next);
          if (step.op == Op::Forward) {
            ASSERT_TRUE(same_results(p.fast.output.data.get(), p.reference.output.data.get(),
                                     s.outputs, nan))
                << "forward output";
            ASSERT_TRUE(same_results(p.fast.pre_activation.data(),
                                     p.reference.pre_activation.data(), s.outputs, nan))
                << "forward pre_activation";
          } else {
            ASSERT_TRUE(same_state(p.fast, p.reference, nan));
          }
        }
      }
  }
}

}  // namespace
