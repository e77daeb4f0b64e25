// Every layer pass and one whole training step, on the shapes the program uses, once per
// kernel path (a path this processor does not run is skipped): the joined passes as a step
// takes them, and the convolution's kernel deltas alone, as a step asks for them.
//   net_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataset/labels.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/four_layer_network.h"
#include "net/kernel_path.h"
#include "net/layer_passes.h"
#include "net/pool.h"
#include "net/relu.h"
#include "net/train.h"

namespace {

// The outputs of a fine network and of the coarse one.
constexpr int32_t NETWORK_SIZES[] = {network_outputs(0), network_outputs(COARSE_NETWORK)};

// Deterministic values in [low, high), without touching the process-wide generator.
void fill(Tensor& t, uint32_t seed, float low, float high) {
  // Steps a linear congruential generator whose 32-bit state wraps on overflow. Dropping the low 8
  // bits leaves 24, which a float holds exactly, so dividing by 2^24 gives a fraction below 1.
  // With low = -1 and high = 1, a shifted state of 8388608 is the fraction 0.5 and becomes 0.
  uint32_t state = seed;
  for (int64_t k = 0; k < element_count(t); ++k) {
    state = state * 1664525u + 1013904223u;
    t.data[k] = low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
  }
}

// The callers pass fixed seeds, so every kernel path is timed on the same numbers.
Tensor filled(int32_t width, int32_t height, int32_t depth, uint32_t seed, float low, float high) {
  Tensor t = make_tensor(width, height, depth);
  fill(t, seed, low, high);
  return t;
}

// Selects the path for one benchmark; false (and the benchmark skipped) when the
// processor cannot run it.
bool use_path(benchmark::State& state, KernelPath path) {
  // A caller must return at once on false, before its timing loop, and must call this before any
  // layer pass: the passes take no path argument and run on whatever was selected last.
  if (!kernel_path_runs(path)) {
    state.SkipWithError("this path does not run here");
    return false;
  }
  set_kernel_path(path);
  return true;
}

void conv_forward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ConvLayer layer = make_conv_layer(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  const Tensor input = filled(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, 1, 0.0f, 1.0f);
  layer.input = view_of(input);
  for (auto _ : state) {
    conv_forward(layer);
    benchmark::DoNotOptimize(layer.output.data.get());
  }
}

// A layer for the backward passes: its input and its output made.
ConvLayer conv_backward_layer(const Tensor& input) {
  ConvLayer layer = make_conv_layer(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  layer.input = view_of(input);
  conv_forward(layer);
  return layer;
}

Tensor conv_input() { return filled(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, 2, 0.0f, 1.0f); }

Tensor conv_gradient() {
  return filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 3, -0.01f, 0.01f);
}

// conv_gradient as a step's after the pooling: one value of each 2 × 2 block of outputs
// nonzero, the others +0.
Tensor conv_step_gradient() {
  Tensor next = conv_gradient();
  uint32_t state_of_pick = 4;
  // The sides are 28, an even number, so stepping by 2 tiles each plane exactly and y + 1 and x +
  // 1 stay inside it. Of 6272 values at most 14 × 14 × 8 = 1568 stay nonzero.
  for (int32_t k = 0; k < next.depth; ++k)
    for (int32_t y = 0; y < next.height; y += 2)
      for (int32_t x = 0; x < next.width; x += 2) {
        state_of_pick = state_of_pick * 1664525u + 1013904223u;
        // The top two bits give 0 to 3; the low bits of such a generator repeat after short
        // periods. b counts the block row by row, so kept = 2 spares (x, y + 1) and clears the
        // other three.
        const auto kept = static_cast<int32_t>(state_of_pick >> 30);
        for (int32_t b = 0; b < 4; ++b)
          if (b != kept) at(next, x + b % 2, y + b / 2, k) = 0.0f;
      }
  return next;
}

// A backward pass on `next`, with the input gradient or without.
void conv_backward_with(benchmark::State& state, KernelPath path, BackwardScope scope,
                        const Tensor& next) {
  if (!use_path(state, path)) return;
  const Tensor input = conv_input();
  ConvLayer layer = conv_backward_layer(input);
  for (auto _ : state) {
    conv_backward(layer, next, scope);
    benchmark::DoNotOptimize(layer.input_grad.data.get());
    benchmark::DoNotOptimize(layer.kernel_grads[0].data.get());
  }
}

// The whole backward pass with a dense gradient: the reference's loop on every path, since
// the input gradient has only the reference.
void conv_backward_pass(benchmark::State& state, KernelPath path) {
  // The gradient is built before the call, outside the timing, and the temporary lives until the
  // call returns.
  conv_backward_with(state, path, BackwardScope::WithInputGrad, conv_gradient());
}

// The kernel deltas alone, as a step asks for them, with a dense gradient (the sums over
// every value) and with a step's kind (over the nonzero values).
void conv_kernel_deltas_pass(benchmark::State& state, KernelPath path) {
  conv_backward_with(state, path, BackwardScope::WeightGradsOnly, conv_gradient());
}

void conv_step_kernel_deltas_pass(benchmark::State& state, KernelPath path) {
  conv_backward_with(state, path, BackwardScope::WeightGradsOnly, conv_step_gradient());
}

void conv_update_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ConvLayer layer = make_conv_layer(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  for (auto _ : state) {
    conv_update(layer);
    benchmark::DoNotOptimize(layer.kernels[0].data.get());
  }
}

// The convolution's forward pass and then the rectifier's after it, as a step takes them: one
// pass where the path joins them.
void conv_relu_forward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ConvLayer conv = make_conv_layer(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  ReluLayer relu = make_relu_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, 1, 0.0f, 1.0f);
  for (auto _ : state) {
    if (!forward_layer_pair(conv, relu, view_of(input))) {
      conv.input = view_of(input);
      conv_forward(conv);
      relu.input = view_of(conv.output);
      relu_forward(relu);
    }
    benchmark::DoNotOptimize(relu.output.data.get());
  }
}

void relu_forward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ReluLayer layer = make_relu_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 4, -1.0f, 1.0f);
  layer.input = view_of(input);
  for (auto _ : state) {
    relu_forward(layer);
    benchmark::DoNotOptimize(layer.output.data.get());
  }
}

void relu_backward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ReluLayer layer = make_relu_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 5, -1.0f, 1.0f);
  const Tensor next = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 6, -1.0f, 1.0f);
  layer.input = view_of(input);
  for (auto _ : state) {
    relu_backward(layer, next);
    benchmark::DoNotOptimize(layer.input_grad.data.get());
  }
}

void pool_forward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  PoolLayer layer = make_pool_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 7, 0.0f, 1.0f);
  layer.input = view_of(input);
  for (auto _ : state) {
    pool_forward(layer);
    benchmark::DoNotOptimize(layer.output.data.get());
  }
}

void pool_backward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  PoolLayer layer = make_pool_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 8, 0.0f, 1.0f);
  const Tensor next = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 9, -1.0f, 1.0f);
  layer.input = view_of(input);
  pool_forward(layer);
  for (auto _ : state) {
    pool_backward(layer, next);
    benchmark::DoNotOptimize(layer.input_grad.data.get());
  }
}

// The pooling's backward pass and then the rectifier's before it, as a step takes them: one
// pass where the path joins them.
void pool_relu_backward_pass(benchmark::State& state, KernelPath path) {
  if (!use_path(state, path)) return;
  ReluLayer relu = make_relu_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  PoolLayer pool = make_pool_layer(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS);
  const Tensor input = filled(CONVOLVED_SIDE, CONVOLVED_SIDE, CONV_KERNELS, 8, -1.0f, 1.0f);
  const Tensor next = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 9, -1.0f, 1.0f);
  relu.input = view_of(input);
  relu_forward(relu);
  pool.input = view_of(relu.output);
  pool_forward(pool);
  for (auto _ : state) {
    if (!backward_layer_pair(pool, relu, next)) {
      pool_backward(pool, next);
      relu_backward(relu, pool.input_grad);
    }
    benchmark::DoNotOptimize(relu.input_grad.data.get());
  }
}

void fc_forward_pass(benchmark::State& state, KernelPath path, int32_t outputs) {
  if (!use_path(state, path)) return;
  FcLayer layer = make_fc_layer(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, outputs);
  const Tensor input = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 10, 0.0f, 1.0f);
  layer.input = view_of(input);
  for (auto _ : state) {
    fc_forward(layer);
    benchmark::DoNotOptimize(layer.output.data.get());
  }
}

void fc_backward_pass(benchmark::State& state, KernelPath path, int32_t outputs) {
  if (!use_path(state, path)) return;
  FcLayer layer = make_fc_layer(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, outputs);
  const Tensor input = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 11, 0.0f, 1.0f);
  const Tensor next = filled(outputs, 1, 1, 12, -1.0f, 1.0f);
  layer.input = view_of(input);
  fc_forward(layer);
  for (auto _ : state) {
    fc_backward(layer, next);
    benchmark::DoNotOptimize(layer.input_grad.data.get());
  }
}

void fc_update_pass(benchmark::State& state, KernelPath path, int32_t outputs) {
  if (!use_path(state, path)) return;
  FcLayer layer = make_fc_layer(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, outputs);
  const Tensor input = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 13, 0.0f, 1.0f);
  const Tensor next = filled(outputs, 1, 1, 14, -1.0f, 1.0f);
  layer.input = view_of(input);
  fc_forward(layer);
  fc_backward(layer, next);
  for (auto _ : state) {
    fc_update(layer);
    benchmark::DoNotOptimize(layer.weights.data.get());
  }
}

void fc_backward_update_pass(benchmark::State& state, KernelPath path, int32_t outputs) {
  if (!use_path(state, path)) return;
  FcLayer layer = make_fc_layer(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, outputs);
  const Tensor input = filled(POOLED_SIDE, POOLED_SIDE, CONV_KERNELS, 13, 0.0f, 1.0f);
  const Tensor next = filled(outputs, 1, 1, 14, -1.0f, 1.0f);
  layer.input = view_of(input);
  fc_forward(layer);
  for (auto _ : state) {
    fc_backward_update(layer, next);
    benchmark::DoNotOptimize(layer.weights.data.get());
  }
}

// One train_sample on a four-layer network as the program builds it, the steps cycling
// through 64 pictures and their one-hot targets as training cycles through its samples.
void train_step(benchmark::State& state, KernelPath path, int32_t outputs) {
  if (!use_path(state, path)) return;
  Network network;
  append_four_layers(network, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs);
  constexpr int32_t PICTURES = 64;
  std::vector<Tensor> inputs, targets;
  for (int32_t p = 0; p < PICTURES; ++p) {
    const uint32_t seed = 15 + static_cast<uint32_t>(p);
    inputs.push_back(filled(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, seed, 0.0f, 1.0f));
    Tensor target = make_tensor(outputs, 1, 1);
    for (int32_t k = 0; k < outputs; ++k) target.data[k] = k == p % outputs ? 1.0f : 0.0f;
    targets.push_back(std::move(target));
  }
  int32_t p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(train_sample(network, inputs[p], targets[p]));
    p = (p + 1) % PICTURES;
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Registers every benchmark as kind/pass[/outputs]/path, the paths side by side.
int main(int argc, char** argv) {
  // A row's name for the path: the AVX-512F rows of a test build are SIMDe's emulation.
  const auto row = [](KernelPath path) -> std::string {
    return path == KernelPath::Avx512 && CNN_AVX512_SIMDE ? "avx512_emulated"
                                                          : kernel_path_name(path);
  };
  using Pass = void (*)(benchmark::State&, KernelPath);
  using FcPass = void (*)(benchmark::State&, KernelPath, int32_t);
  const std::pair<const char*, Pass> passes[] = {
      {"conv/forward", conv_forward_pass},
      {"conv/forward_with_relu", conv_relu_forward_pass},
      {"conv/backward", conv_backward_pass},
      {"conv/kernel_deltas", conv_kernel_deltas_pass},
      {"conv/kernel_deltas_step_gradient", conv_step_kernel_deltas_pass},
      {"conv/update", conv_update_pass},
      {"relu/forward", relu_forward_pass},
      {"relu/backward", relu_backward_pass},
      {"pool/forward", pool_forward_pass},
      {"pool/backward", pool_backward_pass},
      {"pool/backward_with_relu", pool_relu_backward_pass}};
  const std::pair<const char*, FcPass> with_outputs[] = {
      {"fc/forward", fc_forward_pass},
      {"fc/backward", fc_backward_pass},
      {"fc/update", fc_update_pass},
      {"fc/backward_update", fc_backward_update_pass},
      {"train_sample", train_step}};
  for (const auto& [name, pass] : passes)
    for (const KernelPath path : KERNEL_PATHS)
      benchmark::RegisterBenchmark((std::string(name) + "/" + row(path)).c_str(), pass, path);
  for (const auto& [name, pass] : with_outputs)
    for (const int32_t outputs : NETWORK_SIZES)
      for (const KernelPath path : KERNEL_PATHS)
        benchmark::RegisterBenchmark(
            (std::string(name) + "/" + std::to_string(outputs) + "/" + row(path)).c_str(), pass,
            path, outputs);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
