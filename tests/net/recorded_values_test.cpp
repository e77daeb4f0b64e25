// Values recorded once from the reference loops, which every path must reproduce: the error
// of each of the first steps of both network sizes and a digest of every weight's bits
// after them. The side-by-side tests compare paths with each other; these catch a change
// that every path makes alike, such as a summation order changed everywhere at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bits.h"
#include "digest.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/kernel_path.h"
#include "net/picture_shape.h"
#include "net/random.h"
#include "net/train.h"
#include "network_fixture.h"

namespace {

constexpr int32_t STEPS = 24;
constexpr int32_t PICTURES = 16;

struct Recorded {
  int32_t outputs;
  uint32_t errors[STEPS];  // the bits of each step's error
  uint64_t weights;        // digest of the weights and velocities after STEPS steps
};

const Recorded RECORDED[] = {
    {5,
     {0x422BDED6u, 0x423AB5F5u, 0x424EEB60u, 0x4261878Fu, 0x427237BAu, 0x425F0BFAu,
      0x426F5142u, 0x4281205Fu, 0x428B20A8u, 0x4294DD62u, 0x4292E0CBu, 0x429A3CE8u,
      0x429F0104u, 0x42A3CB38u, 0x42A5EDC8u, 0x42A41290u, 0x42A4FCBAu, 0x42A5AFDAu,
      0x42A708DFu, 0x42A5C4DCu, 0x42A5935Du, 0x42A5DA79u, 0x42A4047Du, 0x42A4D05Du},
     0x6F23FDEFCBE2C01Eull},
    {20,
     {0x422BDED6u, 0x423DB62Eu, 0x42494485u, 0x424C1D58u, 0x424E1E14u, 0x425459F6u,
      0x4263BE84u, 0x4283B8C2u, 0x42A06DDCu, 0x42B83949u, 0x42C19AC9u, 0x42C4E5DAu,
      0x42C601D6u, 0x42C6AD12u, 0x42C6D726u, 0x42C6ED5Bu, 0x42C6F643u, 0x42C705C8u,
      0x42C72112u, 0x42C6FA25u, 0x42C7287Fu, 0x42C71F1Cu, 0x42C6CF48u, 0x42C6B85Du},
     0xEF67F6F0D9F740C2ull},
};

// Pictures as the loader makes them, byte / 255, from fixed bytes; targets cycle the classes.
std::vector<Tensor> pictures() {
  TestValues values(1234);
  std::vector<Tensor> result;
  for (int32_t p = 0; p < PICTURES; ++p) {
    Tensor t = make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
    for (int64_t k = 0; k < element_count(t); ++k)
      t.data[k] = static_cast<float>(static_cast<int32_t>(values.next(0.0f, 256.0f))) / 255.0f;
    result.push_back(std::move(t));
  }
  return result;
}

// Kernels, kernel velocities, fully connected weights (output by output, input by input in
// the input tensor's order, whatever the storage order) and unit velocities, in that order.
uint64_t weights_digest(Network& network) {
  Digest digest;
  ConvLayer& conv = conv_of(network);
  for (const Tensor& kernel : conv.kernels)
    digest.add(kernel.data.get(), static_cast<std::size_t>(element_count(kernel)) * sizeof(float));
  for (const GradTensor& grads : conv.kernel_grads)
    for (int64_t e = 0; e < element_count(grads); ++e)
      digest.add(&grads.data[e].velocity, sizeof(float));
  FcLayer& fc = fc_of(network);
  for (int32_t n = 0; n < fc.weights.height; ++n)
    for (int64_t m = 0; m < fc.weights.width; ++m)
      digest.add(&fc.weights.data[fc_weight_index(fc, m, n)], sizeof(float));
  for (const GradPair& pair : fc.unit_grads) digest.add(&pair.velocity, sizeof(float));
  return digest.value();
}

class RecordedValues : public ::testing::TestWithParam<std::tuple<int32_t, KernelPath>> {
 protected:
  void SetUp() override {
    if (!kernel_path_runs(std::get<1>(GetParam())))
      GTEST_SKIP() << "the path does not run here";
  }
  void TearDown() override { set_kernel_path(best_kernel_path()); }
};

TEST_P(RecordedValues, FirstStepsGiveTheRecordedErrorsAndWeights) {
  const auto [index, path] = GetParam();
  const Recorded& recorded = RECORDED[index];
  const std::vector<Tensor> inputs = pictures();
  set_kernel_path(path);
  random_reset();
  Network network = four_layer_network(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH, recorded.outputs);

  std::string errors;
  bool all_same = true;
  for (int32_t step = 0; step < STEPS; ++step) {
    Tensor target = make_tensor(recorded.outputs, 1, 1);
    for (int32_t k = 0; k < recorded.outputs; ++k)
      target.data[k] = k == step % recorded.outputs ? 1.0f : 0.0f;
    const float error = train_sample(network, inputs[step % PICTURES], target);
    all_same = all_same && bits_of(error) == recorded.errors[step];
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08Xu, ", bits_of(error));
    errors += hex;
  }
  const uint64_t weights = weights_digest(network);
  EXPECT_TRUE(all_same) << "errors: " << errors;
  EXPECT_EQ(digest_hex(weights), digest_hex(recorded.weights));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RecordedValues,
    ::testing::Combine(::testing::Values(0, 1),
                       ::testing::Values(KernelPath::Reference, KernelPath::Portable,
                                         KernelPath::Avx2, KernelPath::Avx512,
                                         KernelPath::Simd128)),
    [](const ::testing::TestParamInfo<std::tuple<int32_t, KernelPath>>& info) {
      return std::to_string(RECORDED[std::get<0>(info.param)].outputs) + "_outputs_" +
             kernel_path_name(std::get<1>(info.param));
    });

}  // namespace
