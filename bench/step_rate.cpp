// Training steps per second of every kernel path the processor runs, for both network sizes:
// one plain program, built natively and as WebAssembly (run with node), so the figures of
// both builds come from the same code. Each figure is the median of 5 timed runs.
//   step_rate [seconds per run, default 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "net/four_layer_network.h"
#include "net/kernel_path.h"
#include "net/train.h"

namespace {

constexpr int32_t PICTURES = 64;  // the steps cycle through them as training cycles its samples
constexpr int32_t RUNS = 5;

// Deterministic values in [0, 1), without touching the process-wide generator.
Tensor picture(uint32_t seed) {
  Tensor t = make_tensor(32, 32, 3);
  uint32_t state = seed;
  for (int64_t k = 0; k < element_count(t); ++k) {
    state = state * 1664525u + 1013904223u;
    t.data[k] = static_cast<float>(state >> 8) / 16777216.0f;
  }
  return t;
}

// Steps per second of train_sample over about `seconds`, on a network as the program builds it.
double steps_per_second(int32_t outputs, double seconds) {
  Network network;
  append_four_layers(network, 32, 32, 3, outputs);
  std::vector<Tensor> inputs, targets;
  for (int32_t p = 0; p < PICTURES; ++p) {
    inputs.push_back(picture(15 + static_cast<uint32_t>(p)));
    Tensor target = make_tensor(outputs, 1, 1);
    for (int32_t k = 0; k < outputs; ++k) target.data[k] = k == p % outputs ? 1.0f : 0.0f;
    targets.push_back(std::move(target));
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int64_t steps = 0;
  double taken = 0.0;
  float sink = 0.0f;
  do {
    for (int32_t p = 0; p < PICTURES; ++p) sink = sink + train_sample(network, inputs[p], targets[p]);
    steps += PICTURES;
    taken = std::chrono::duration<double>(Clock::now() - start).count();
  } while (taken < seconds);
  if (sink < 0.0f) std::puts("");  // keeps the steps from being optimised away
  return static_cast<double>(steps) / taken;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::printf("| step | path | steps per second (median of %d) |\n|---|---|---:|\n", RUNS);
  for (const KernelPath path :
       {KernelPath::Reference, KernelPath::Portable, KernelPath::Avx2, KernelPath::Simd128}) {
    if (!kernel_path_runs(path)) continue;
    set_kernel_path(path);
    for (const int32_t outputs : {5, 20}) {
      std::vector<double> rates;
      for (int32_t run = 0; run < RUNS; ++run) rates.push_back(steps_per_second(outputs, seconds));
      std::sort(rates.begin(), rates.end());
      std::printf("| %d outputs | %s | %.0f |\n", outputs, kernel_path_name(path), rates[RUNS / 2]);
      std::fflush(stdout);
    }
  }
  return 0;
}
