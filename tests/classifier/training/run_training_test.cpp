#include <gtest/gtest.h>

#include <cstdio>

#include "bank_fixture.h"
#include "classifier/build_network.h"
#include "classifier/training/progress.h"
#include "classifier/training/run_training.h"
#include "net/train.h"

namespace {

// The reports' progress lines, and the last report apart.
struct Progress {
  std::vector<std::string> lines;
  std::vector<ProgressReport> last;  // the done reports
  ProgressWatch watch() {
    return [this](const ProgressReport& report) {
      if (report.done)
        last.push_back(report);
      else
        lines.push_back(progress_line_of(report));
    };
  }
};

// Inputs 1/8 .. 7/8 and alternating targets, so every step moves the weight.
std::vector<Sample> varied_samples(int32_t count) {
  std::vector<Sample> samples;
  for (int32_t k = 0; k < count; ++k)
    samples.push_back(tiny_sample(static_cast<float>(k % 7 + 1) / 8.0f, static_cast<float>(k % 2)));
  return samples;
}

std::string progress_line(int32_t step, double mean) {
  char line[64];
  std::snprintf(line, sizeof line, "case %d err=%f\n", step, mean);
  return line;
}

}  // namespace

// L × (smallest p with p × L ≥ 100,000) steps; a line at every multiple of 1,000 reached.
// The steps are counted by replaying exactly that many on a twin network: one step more or
// less leaves a different weight.
TEST(RunTraining, TakesWholePassesUntil100000Steps) {
  struct Case {
    int32_t length, passes;
  };
  const Case cases[] = {{1, 100000}, {600, 167}, {2500, 40},  {3000, 34},
                        {50000, 2},  {99999, 2}, {100000, 1}, {100001, 1}};
  for (const Case& c : cases) {
    const std::string what = "L = " + std::to_string(c.length);
    const std::vector<Sample> samples = varied_samples(c.length);
    Network trained = tiny_network(0.25f);
    Progress progress;
    run_training(trained, 0, samples, progress.watch());

    Network replayed = tiny_network(0.25f);
    float before_last = 0.0f;
    for (int32_t pass = 0; pass < c.passes; ++pass)
      for (const Sample& s : samples) {
        before_last = fc_of(replayed).weights.data[0];
        train_sample(replayed, s.input, s.target);
      }
    const float after = fc_of(replayed).weights.data[0];
    ASSERT_NE(bits_of(before_last), bits_of(after)) << what << ": the last step must show";
    EXPECT_SAME_BITS(fc_of(trained).weights.data[0], after) << what;

    const int64_t steps = int64_t{c.length} * c.passes;
    ASSERT_EQ(progress.lines.size(), static_cast<std::size_t>(steps / 1000)) << what;
    ASSERT_EQ(progress.last.size(), 1u) << what;
    EXPECT_EQ(progress.last[0].step, steps) << what;
    for (std::size_t k = 0; k < progress.lines.size(); ++k)
      ASSERT_EQ(progress.lines[k].rfind("case " + std::to_string((k + 1) * 1000) + " err=", 0), 0u)
          << what << ": " << progress.lines[k];
  }
}

TEST(RunTraining, Length3000Gives102LinesTheLastAt102000) {
  const std::vector<Sample> samples = varied_samples(3000);
  Network network = tiny_network(0.25f);
  Progress progress;
  run_training(network, 0, samples, progress.watch());
  ASSERT_EQ(progress.lines.size(), 102u);
  EXPECT_EQ(progress.lines.back().rfind("case 102000 err=", 0), 0u) << progress.lines.back();
}

// Weight 0 and input 0 keep the output at 0.5, so each step returns exactly 50 against a
// target of 1; the sum is never reset between passes, and a second network starts again at 0.
TEST(RunTraining, MeanCoversEveryStepSinceTheStartAcrossPasses) {
  std::vector<Sample> samples;
  for (int k = 0; k < 3000; ++k) samples.push_back(tiny_sample(0.0f, 1.0f));
  for (int network_number = 0; network_number < 2; ++network_number) {
    Network network = tiny_network(0.0f);
    Progress progress;
    run_training(network, 0, samples, progress.watch());
    ASSERT_EQ(progress.lines.size(), 102u);
    for (std::size_t k = 0; k < progress.lines.size(); ++k)
      ASSERT_EQ(progress.lines[k], progress_line(static_cast<int32_t>((k + 1) * 1000), 50.0));
  }
}

// Mean = single-precision sum / (float) count, widened to double only for printing.
TEST(RunTraining, MeanIsTheSinglePrecisionSumOverTheCount) {
  const std::vector<Sample> samples = varied_samples(7);
  Network network = tiny_network(0.25f);
  Progress progress;
  run_training(network, 0, samples, progress.watch());

  Network replayed = tiny_network(0.25f);
  std::vector<std::string> expected, in_double;
  int32_t step = 0;
  float sum = 0.0f;
  double double_sum = 0.0;
  while (step < 100000)
    for (const Sample& s : samples) {
      const float e = train_sample(replayed, s.input, s.target);
      ++step;
      sum = sum + e;
      double_sum += e;
      if (step % 1000 == 0) {
        expected.push_back(
            progress_line(step, static_cast<double>(sum / static_cast<float>(step))));
        in_double.push_back(progress_line(step, double_sum / step));
      }
    }
  ASSERT_NE(expected, in_double) << "these samples must tell single from double precision";
  EXPECT_EQ(progress.lines, expected);
  EXPECT_EQ(network.steps_taken, step);
  EXPECT_EQ(progress_line(step - step % 1000, static_cast<double>(network.last_error)),
            expected.back());
  ASSERT_EQ(progress.last.size(), 1u);
  EXPECT_EQ(progress.last[0].step, step);
  EXPECT_SAME_BITS(progress.last[0].error, network.last_error);
}

TEST(RunTraining, EmptyListTakesNoStepAndReportsOnlyThatItIsDone) {
  for (const bool as_records : {false, true}) {
    Network network = tiny_network(0.25f);
    Progress progress;
    if (as_records)
      run_training(network, 0, RecordSamples{}, progress.watch());
    else
      run_training(network, 0, std::vector<Sample>{}, progress.watch());
    EXPECT_TRUE(progress.lines.empty());
    ASSERT_EQ(progress.last.size(), 1u);
    EXPECT_EQ(progress.last[0].step, 0);
    EXPECT_SAME_BITS(progress.last[0].error, 0.0f);
    EXPECT_SAME_BITS(progress.last[0].recent_error, 0.0f);
    EXPECT_EQ(progress.last[0].recent_right, 0);
    EXPECT_EQ(network.steps_taken, 0);
    EXPECT_SAME_BITS(network.last_error, 0.0f);
    EXPECT_SAME_BITS(fc_of(network).weights.data[0], 0.25f);
  }
}

// The real architecture on an 8 × 8 × 1 input learns its five samples, each a bright 3 × 3
// block at its own place on a dim background: the mean error at the end is under half the
// mean over the first 1,000 steps.
TEST(RunTraining, FourLayerNetworkLearnsItsSamples) {
  const int32_t corners[5][2] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}, {2, 2}};
  std::vector<Sample> samples;
  for (int32_t k = 0; k < 5; ++k) {
    Sample s{make_tensor(8, 8, 1), make_tensor(5, 1, 1)};
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= corners[k][0] && x < corners[k][0] + 3 && y >= corners[k][1] &&
                            y < corners[k][1] + 3;
        at(s.input, x, y, 0) = inside ? 1.0f : 0.1f;
      }
    for (int32_t n = 0; n < 5; ++n) s.target.data[n] = n == k ? 1.0f : 0.0f;
    samples.push_back(std::move(s));
  }
  Network network;
  build_network(network, 0, 8, 8, 1);
  Progress progress;
  run_training(network, 0, samples, progress.watch());
  ASSERT_EQ(progress.lines.size(), 100u);
  float first = 0.0f, last = 0.0f;
  ASSERT_EQ(std::sscanf(progress.lines.front().c_str(), "case 1000 err=%f", &first), 1);
  ASSERT_EQ(std::sscanf(progress.lines.back().c_str(), "case 100000 err=%f", &last), 1);
  EXPECT_LT(last, first / 2) << progress.lines.front() << progress.lines.back();
}

// The figures of each 1,000 steps alone, replayed on a twin network: their errors' single-
// precision sum over 1,000, and how many of their samples the network named right before
// the step's update. The twin's extra forward pass before each step gives that answer; one
// after each step (the network having learned from the sample) must give other counts, or
// the case could not tell before from after.
TEST(RunTraining, RecentFiguresAreEachThousandStepsAloneNamedBeforeTheUpdate) {
  const int32_t corners[5][2] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}, {2, 2}};
  std::vector<Sample> samples;
  for (int32_t k = 0; k < 7; ++k) {  // 7 samples of 5 classes, so windows start mid-pass
    Sample s{make_tensor(8, 8, 1), make_tensor(5, 1, 1)};
    const int32_t c = k % 5;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= corners[c][0] && x < corners[c][0] + 3 && y >= corners[c][1] &&
                            y < corners[c][1] + 3;
        at(s.input, x, y, 0) = inside ? 1.0f : 0.1f * static_cast<float>(k % 3);
      }
    s.target.data[c] = 1.0f;
    samples.push_back(std::move(s));
  }
  random_reset();
  Network network;
  build_network(network, 0, 8, 8, 1);
  std::vector<ProgressReport> reports;
  run_training(network, 0, samples,
               [&reports](const ProgressReport& report) { reports.push_back(report); });

  random_reset();
  Network twin;
  build_network(twin, 0, 8, 8, 1);
  std::vector<float> errors;
  std::vector<int32_t> right_before, right_after;
  int32_t step = 0, before = 0, after = 0;
  float sum = 0.0f;
  const auto named = [&twin](const Sample& s) {
    run_forward(twin, s.input);
    const Tensor& output = twin.layers.back()->output;
    int32_t best = 0;
    for (int32_t n = 1; n < 5; ++n)
      if (output.data[n] > output.data[best]) best = n;
    return s.target.data[best] > 0.5f;
  };
  while (step < 100000)
    for (const Sample& s : samples) {
      before += named(s) ? 1 : 0;
      sum = sum + train_sample(twin, s.input, s.target);
      after += named(s) ? 1 : 0;
      if (++step % 1000 == 0) {
        errors.push_back(sum / 1000.0f);
        right_before.push_back(before);
        right_after.push_back(after);
        sum = 0.0f;
        before = after = 0;
      }
    }
  ASSERT_NE(right_before, right_after) << "the samples must tell before the update from after";
  ASSERT_EQ(reports.size(), errors.size() + 1);
  for (std::size_t k = 0; k < errors.size(); ++k) {
    EXPECT_SAME_BITS(reports[k].recent_error, errors[k]) << "window " << k;
    EXPECT_EQ(reports[k].recent_right, right_before[k]) << "window " << k;
  }
  const ProgressReport& done = reports.back();
  ASSERT_TRUE(done.done);
  EXPECT_SAME_BITS(done.recent_error, errors.back());
  EXPECT_EQ(done.recent_right, right_before.back());
  EXPECT_GT(right_before.back(), right_before.front()) << "it learns: more right at the end";
}
