// Training steps per second of every kernel path the processor runs, for both network sizes:
// one plain program, built natively and as WebAssembly (run with node), so the figures of
// both builds come from the same code. Each figure is the median of 5 timed runs. With
// --passes, a second table gives the microseconds of each layer pass as a step takes it;
// --code-path times one path only.
//   step_rate [--passes] [--code-path NAME] [seconds per run, default 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "net/four_layer_network.h"
#include "net/kernel_path.h"
#include "net/layer_passes.h"
#include "net/train.h"

namespace {

// The outputs of a fine network and of the coarse one.
constexpr int32_t NETWORK_SIZES[] = {network_outputs(0), network_outputs(COARSE_NETWORK)};

constexpr int32_t PICTURES = 64;  // the steps cycle through them as training cycles its samples
constexpr int32_t RUNS = 5;
constexpr int32_t CALLS_PER_CLOCK = 16;  // calls between readings of the clock

// Deterministic values in [0, 1), without touching the process-wide generator.
Tensor picture(uint32_t seed) {
  Tensor t = make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  uint32_t state = seed;
  for (int64_t k = 0; k < element_count(t); ++k) {
    state = state * 1664525u + 1013904223u;
    t.data[k] = static_cast<float>(state >> 8) / 16777216.0f;
  }
  return t;
}

// A network as the program builds it, its pictures and one-hot targets, and after `warm` the
// state of a step: every layer's input, output and gradients as the last step left them.
struct Bench {
  Network network;
  std::vector<Tensor> inputs, targets;
  int32_t p = 0;
  Tensor error;  // the last step's output less its target: the fully connected layer's next
  float sink = 0.0f;
};

Bench make_bench(int32_t outputs) {
  Bench bench;
  append_four_layers(bench.network, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs);
  for (int32_t p = 0; p < PICTURES; ++p) {
    bench.inputs.push_back(picture(15 + static_cast<uint32_t>(p)));
    Tensor target = make_tensor(outputs, 1, 1);
    for (int32_t k = 0; k < outputs; ++k) target.data[k] = k == p % outputs ? 1.0f : 0.0f;
    bench.targets.push_back(std::move(target));
  }
  return bench;
}

Layer& layer(Bench& bench, int32_t l) { return *bench.network.layers[l]; }

void step(Bench& bench) {
  const float error = train_sample(bench.network, bench.inputs[bench.p], bench.targets[bench.p]);
  bench.sink = bench.sink + error;
  bench.p = (bench.p + 1) % PICTURES;
}

// A step's passes, layer by layer: convolution 0, rectifier 1, pooling 2, fully connected 3.
// Where the path joins two passes, the pair is one call, as in a step.
void conv_relu_forward(Bench& bench) {
  const TensorView input = view_of(bench.inputs[bench.p]);
  if (!forward_layer_pair(layer(bench, 0), layer(bench, 1), input)) {
    forward_layer(layer(bench, 0), input);
    forward_layer(layer(bench, 1), view_of(layer(bench, 0).output));
  }
}
void pool_forward(Bench& bench) { forward_layer(layer(bench, 2), view_of(layer(bench, 1).output)); }
void fc_forward(Bench& bench) { forward_layer(layer(bench, 3), view_of(layer(bench, 2).output)); }
void fc_backward_update(Bench& bench) { backward_update_layer(layer(bench, 3), bench.error); }
void pool_relu_backward(Bench& bench) {
  const Tensor& next = layer(bench, 3).input_grad;
  if (!backward_layer_pair(layer(bench, 2), layer(bench, 1), next)) {
    backward_layer(layer(bench, 2), next);
    backward_layer(layer(bench, 1), layer(bench, 2).input_grad);
  }
}
void conv_weight_grads(Bench& bench) {
  backward_layer(layer(bench, 0), layer(bench, 1).input_grad, BackwardScope::WeightGradsOnly);
}
void conv_update(Bench& bench) { update_layer(layer(bench, 0)); }

using Call = void (*)(Bench&);

// Calls per second of `call` over about `seconds`. The call goes through a pointer the
// optimiser cannot see through, from this loop, so that in WebAssembly it stays a function
// of its own: V8 runs a function's optimised code from its next call on, never in a frame
// that is already running, and a step inlined into one long-running function (as the
// optimiser does with a function called once) would be timed in baseline code throughout.
double calls_per_second(Call call, Bench& bench, double seconds) {
  Call volatile through = call;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int64_t calls = 0;
  double taken = 0.0;
  do {
    for (int32_t c = 0; c < CALLS_PER_CLOCK; ++c) through(bench);
    calls += CALLS_PER_CLOCK;
    taken = std::chrono::duration<double>(Clock::now() - start).count();
  } while (taken < seconds);
  return static_cast<double>(calls) / taken;
}

// The median of RUNS figures of calls_per_second.
double median_rate(Call call, Bench& bench, double seconds) {
  std::vector<double> rates;
  for (int32_t run = 0; run < RUNS; ++run) rates.push_back(calls_per_second(call, bench, seconds));
  std::sort(rates.begin(), rates.end());
  return rates[RUNS / 2];
}

// Steps per second of train_sample on a fresh network, as the program trains it.
double steps_per_second(int32_t outputs, double seconds) {
  std::vector<double> rates;
  for (int32_t run = 0; run < RUNS; ++run) {
    Bench bench = make_bench(outputs);
    rates.push_back(calls_per_second(step, bench, seconds));
    if (bench.sink < 0.0f) std::puts("");  // keeps the steps from being optimised away
  }
  std::sort(rates.begin(), rates.end());
  return rates[RUNS / 2];
}

// Microseconds of each pass, on a network that has taken PICTURES steps.
void print_passes(KernelPath path, int32_t outputs, double seconds) {
  Bench bench = make_bench(outputs);
  for (int32_t p = 0; p < PICTURES; ++p) step(bench);
  bench.error = layer(bench, 3).output;
  const Tensor& target = bench.targets[(bench.p + PICTURES - 1) % PICTURES];
  for (int64_t k = 0; k < element_count(bench.error); ++k)
    bench.error.data[k] = bench.error.data[k] - target.data[k];
  struct Pass {
    const char* name;
    Call call;
  };
  const Pass passes[] = {{"train_sample", step},
                         {"conv and relu forward", conv_relu_forward},
                         {"pool forward", pool_forward},
                         {"fc forward", fc_forward},
                         {"fc backward and update", fc_backward_update},
                         {"pool and relu backward", pool_relu_backward},
                         {"conv backward, weight gradients only", conv_weight_grads},
                         {"conv update", conv_update}};
  for (const Pass& pass : passes) {
    const double rate = median_rate(pass.call, bench, seconds);
    std::printf("| %s | %d outputs | %s | %.2f |\n", pass.name, outputs, kernel_path_name(path),
                1e6 / rate);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool passes = false;
  std::vector<KernelPath> paths(std::begin(KERNEL_PATHS), std::end(KERNEL_PATHS));
  double seconds = 1.0;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--passes") {
      passes = true;
    } else if (arg == "--code-path" && a + 1 < argc) {
      KernelPath path = active_kernel_path();
      const std::string problem = parse_code_path(argv[++a], path);
      if (!problem.empty()) {
        std::fprintf(stderr, "step_rate: %s\n", problem.c_str());
        return 2;
      }
      paths = {path};
    } else if (char* end = nullptr;
               (seconds = std::strtod(arg.c_str(), &end)) <= 0.0 || *end != '\0') {
      std::fprintf(stderr, "usage: step_rate [--passes] [--code-path NAME] [seconds per run]\n");
      return 2;
    }
  }
  std::printf("| step | path | steps per second (median of %d) |\n|---|---|---:|\n", RUNS);
  for (const KernelPath path : paths) {
    if (!kernel_path_runs(path)) continue;
    set_kernel_path(path);
    for (const int32_t outputs : NETWORK_SIZES) {
      std::printf("| %d outputs | %s | %.0f |\n", outputs, kernel_path_name(path),
                  steps_per_second(outputs, seconds));
      std::fflush(stdout);
    }
  }
  if (!passes) return 0;
  std::printf("\n| pass | network | path | microseconds (median of %d) |\n|---|---|---|---:|\n",
              RUNS);
  for (const KernelPath path : paths) {
    if (!kernel_path_runs(path)) continue;
    set_kernel_path(path);
    for (const int32_t outputs : NETWORK_SIZES) print_passes(path, outputs, seconds);
  }
  return 0;
}
