// Whole four-layer networks trained side by side on the reference loops and on every fast
// path, on real pictures where they are present: after every step every output, gradient,
// weight and velocity must be the same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bits.h"
#include "net/kernel_path.h"
#include "net/picture_shape.h"
#include "net/random.h"
#include "net/train.h"
#include "network_fixture.h"

namespace {

// Fewer under emulation, where a reference step takes some 50 ms.
constexpr int32_t STEPS = CNN_SIDE_BY_SIDE_STEPS;
constexpr std::size_t RECORD_BYTES = 3074;

struct Picture {
  Tensor input;
  uint8_t coarse, fine;
};

// The first `count` records of the real training file: byte 0 the coarse label, byte 1 the
// fine label, then the red, green and blue planes. Empty when the file is absent.
std::vector<Picture> real_pictures(int32_t count) {
  const std::filesystem::path path =
      std::filesystem::path(CNN_REAL_DATA_DIR) / "cifar100-train-5000.bin";
  std::ifstream file(path, std::ios::binary);
  std::vector<Picture> pictures;
  std::vector<uint8_t> record(RECORD_BYTES);
  while (file && static_cast<int32_t>(pictures.size()) < count &&
         file.read(reinterpret_cast<char*>(record.data()), RECORD_BYTES)) {
    Picture p{make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH), record[0], record[1]};
    for (int64_t k = 0; k < element_count(p.input); ++k)
      p.input.data[k] = static_cast<float>(record[2 + k]) / 255.0f;
    pictures.push_back(std::move(p));
  }
  return pictures;
}

// Deterministic stand-ins for the real pictures, with labels that cycle through the classes.
std::vector<Picture> synthetic_pictures(int32_t count) {
  std::vector<Picture> pictures;
  TestValues values(41);
  for (int32_t r = 0; r < count; ++r) {
    Picture p{make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH), static_cast<uint8_t>(r % 20),
              static_cast<uint8_t>(r % 100)};
    for (int64_t k = 0; k < element_count(p.input); ++k) {
      const auto byte = static_cast<int32_t>(values.next(0.0f, 256.0f));
      p.input.data[k] = static_cast<float>(byte) / 255.0f;
    }
    pictures.push_back(std::move(p));
  }
  return pictures;
}

Tensor one_hot(int32_t length, int32_t hot) {
  Tensor t = make_tensor(length, 1, 1);
  for (int32_t k = 0; k < length; ++k) t.data[k] = k == hot ? 1.0f : 0.0f;
  return t;
}

::testing::AssertionResult same_tensor(const Tensor& a, const Tensor& b, const std::string& what) {
  auto same = same_bits(a.data.get(), b.data.get(), element_count(a));
  if (!same) same << " in " << what;
  return same;
}

// Everything the two networks hold, layer by layer, but the first layer's input gradient:
// the reference step computes it, the fast paths skip it, since nothing reads it.
::testing::AssertionResult same_network(Network& a, Network& b) {
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const std::string layer = "layer " + std::to_string(i);
    auto same = same_tensor(a.layers[i]->output, b.layers[i]->output, layer + " output");
    if (!same) return same;
    if (i == 0) continue;
    same = same_tensor(a.layers[i]->input_grad, b.layers[i]->input_grad, layer + " input_grad");
    if (!same) return same;
  }
  ConvLayer& ca = conv_of(a);
  ConvLayer& cb = conv_of(b);
  for (size_t k = 0; k < ca.kernels.size(); ++k) {
    auto same = same_tensor(ca.kernels[k], cb.kernels[k], "kernel " + std::to_string(k));
    if (!same) return same;
    for (int64_t e = 0; e < element_count(ca.kernels[k]); ++e) {
      same = same_bits(ca.kernel_grads[k].data[e].delta, cb.kernel_grads[k].data[e].delta);
      if (!same) return same << " in delta " << e << " of kernel " << k;
      same = same_bits(ca.kernel_grads[k].data[e].velocity, cb.kernel_grads[k].data[e].velocity);
      if (!same) return same << " in velocity " << e << " of kernel " << k;
    }
  }
  FcLayer& fa = fc_of(a);
  FcLayer& fb = fc_of(b);
  auto same = same_tensor(fa.weights, fb.weights, "fc weights");
  if (!same) return same;
  same = same_bits(fa.pre_activation.data(), fb.pre_activation.data(),
                   static_cast<int64_t>(fa.pre_activation.size()));
  if (!same) return same << " in pre_activation";
  for (size_t n = 0; n < fa.unit_grads.size(); ++n) {
    same = same_bits(fa.unit_grads[n].delta, fb.unit_grads[n].delta);
    if (!same) return same << " in unit delta " << n;
    same = same_bits(fa.unit_grads[n].velocity, fb.unit_grads[n].velocity);
    if (!same) return same << " in unit velocity " << n;
  }
  return ::testing::AssertionSuccess();
}

// The paths this processor runs besides the reference.
std::vector<KernelPath> fast_paths() {
  std::vector<KernelPath> paths;
  for (const KernelPath path :
       {KernelPath::Portable, KernelPath::Avx2, KernelPath::Avx512, KernelPath::Simd128})
    if (kernel_path_runs(path)) paths.push_back(path);
  return paths;
}

// Switches paths during the test and puts the start-up choice back after it.
class NetworkFast : public ::testing::TestWithParam<int32_t> {
 protected:
  void TearDown() override { set_kernel_path(best_kernel_path()); }
};

TEST_P(NetworkFast, TrainsBitForBitLikeTheReference) {
  const int32_t outputs = GetParam();
  std::vector<Picture> pictures = real_pictures(STEPS);
  if (pictures.size() < static_cast<size_t>(STEPS)) {
    std::cout << "real pictures absent: training on synthetic ones\n";
    pictures = synthetic_pictures(STEPS);
  }

  // Every network gets the same initial weights: the generator starts afresh for each.
  random_reset();
  Network reference = four_layer_network(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs);
  const std::vector<KernelPath> paths = fast_paths();
  std::vector<Network> fast;
  for (size_t p = 0; p < paths.size(); ++p) {
    random_reset();
    fast.push_back(four_layer_network(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs));
  }

  for (int32_t step = 0; step < STEPS; ++step) {
    const Picture& picture = pictures[step];
    const int32_t hot = outputs == 20 ? picture.coarse : picture.fine % 5;
    const Tensor target = one_hot(outputs, hot);
    set_kernel_path(KernelPath::Reference);
    const float error = train_sample(reference, picture.input, target);
    for (size_t p = 0; p < paths.size(); ++p) {
      set_kernel_path(paths[p]);
      const float fast_error = train_sample(fast[p], picture.input, target);
      ASSERT_TRUE(same_bits(fast_error, error))
          << kernel_path_name(paths[p]) << ", step " << step << ": error";
      ASSERT_TRUE(same_network(fast[p], reference))
          << kernel_path_name(paths[p]) << ", step " << step;
    }
  }
}

// Training that changes path between steps: runs of `steps` steps on `path` in turn.
struct PathRun {
  KernelPath path;
  int32_t steps;
};

struct PathSchedule {
  const char* name;
  std::vector<PathRun> runs;
};

const PathSchedule PATH_SCHEDULES[] = {
    {"avx2, reference, avx2",
     {{KernelPath::Avx2, 3}, {KernelPath::Reference, 2}, {KernelPath::Avx2, 3}}},
    {"avx2, portable, avx2",
     {{KernelPath::Avx2, 3}, {KernelPath::Portable, 2}, {KernelPath::Avx2, 3}}},
    {"portable, avx2, portable",
     {{KernelPath::Portable, 2}, {KernelPath::Avx2, 3}, {KernelPath::Portable, 2}}},
    {"portable, reference, portable",
     {{KernelPath::Portable, 3}, {KernelPath::Reference, 2}, {KernelPath::Portable, 3}}},
    {"avx512, reference, avx512",
     {{KernelPath::Avx512, 3}, {KernelPath::Reference, 2}, {KernelPath::Avx512, 3}}},
    {"avx2, avx512, avx2",
     {{KernelPath::Avx2, 3}, {KernelPath::Avx512, 2}, {KernelPath::Avx2, 3}}},
    {"simd128, reference, simd128",
     {{KernelPath::Simd128, 3}, {KernelPath::Reference, 2}, {KernelPath::Simd128, 3}}},
};

// The network trained on a schedule against one trained on the reference alone, after every
// step; schedules with a path this processor does not run are left out.
TEST_P(NetworkFast, SwitchingPathsBetweenStepsKeepsTheReferenceBits) {
  const int32_t outputs = GetParam();
  const std::vector<Picture> pictures = synthetic_pictures(8);
  for (const PathSchedule& schedule : PATH_SCHEDULES) {
    bool runs = true;
    for (const PathRun& run : schedule.runs) runs = runs && kernel_path_runs(run.path);
    if (!runs) continue;
    SCOPED_TRACE(schedule.name);
    random_reset();
    Network reference = four_layer_network(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs);
    random_reset();
    Network switched = four_layer_network(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, outputs);
    int32_t step = 0;
    for (const PathRun& run : schedule.runs)
      for (int32_t k = 0; k < run.steps; ++k, ++step) {
        const Picture& picture = pictures[step % pictures.size()];
        const Tensor target = one_hot(outputs, outputs == 20 ? picture.coarse : picture.fine % 5);
        set_kernel_path(KernelPath::Reference);
        const float error = train_sample(reference, picture.input, target);
        set_kernel_path(run.path);
        ASSERT_TRUE(same_bits(train_sample(switched, picture.input, target), error))
            << "step " << step << " on " << kernel_path_name(run.path) << ": error";
        ASSERT_TRUE(same_network(switched, reference))
            << "step " << step << " on " << kernel_path_name(run.path);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, NetworkFast, ::testing::Values(5, 20),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::to_string(info.param);
                         });

}  // namespace
