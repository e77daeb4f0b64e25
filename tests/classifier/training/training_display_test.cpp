#include "classifier/training/training_display.h"

#include <gtest/gtest.h>

#include <sstream>

#include "classifier/training/training_steps.h"
#include "data_files.h"

TEST(TrainingSteps, WholePassesUntil100000) {
  struct Case {
    int64_t samples, steps;
  };
  for (const Case& c :
       {Case{50000, 100000}, Case{2500, 100000}, Case{3000, 102000}, Case{600, 100200},
        Case{1, 100000}, Case{100000, 100000}, Case{100001, 100001}, Case{0, 0}})
    EXPECT_EQ(training_steps(c.samples), c.steps) << c.samples;
}

// As load_samples takes them: a coarse label over 19 trains only the coarse network, and
// the bytes after the last whole record train nothing.
TEST(NetworkSamples, FineNetworksByClassCoarseOnEveryWholeRecord) {
  const std::vector<uint8_t> bytes = test_records({{4, 0}, {4, 3}, {0, 1}, {25, 0}, {19, 4}}, 3073);
  const std::array<int64_t, NETWORK_COUNT> samples =
      network_samples(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::array<int64_t, NETWORK_COUNT> expected{};
  expected[0] = 1;
  expected[4] = 2;
  expected[19] = 1;
  expected[COARSE_NETWORK] = 5;
  EXPECT_EQ(samples, expected);

  TempFolder folder;
  write_bytes(folder / "train.bin", bytes);
  EXPECT_EQ(network_samples(folder / "train.bin"), expected);
  EXPECT_EQ(network_samples(folder / "missing.bin"), (std::array<int64_t, NETWORK_COUNT>{}));
  std::array<int64_t, NETWORK_COUNT> steps{};
  for (int32_t index : {0, 4, 19, COARSE_NETWORK}) steps[index] = 100000;
  EXPECT_EQ(schedule_steps(samples), steps);
}

TEST(ClockText, MinutesAndSecondsThenHours) {
  EXPECT_EQ(clock_text(0.0), "0:00");
  EXPECT_EQ(clock_text(9.4), "0:09");
  EXPECT_EQ(clock_text(59.6), "1:00");
  EXPECT_EQ(clock_text(754.0), "12:34");
  EXPECT_EQ(clock_text(3599.0), "59:59");
  EXPECT_EQ(clock_text(3600.0), "1:00:00");
  EXPECT_EQ(clock_text(7384.0), "2:03:04");
  EXPECT_EQ(clock_text(-3.0), "0:00");
}

// Time left: the time taken scaled by the steps to go over the steps done, so the first
// 1,000 steps of a few networks already give a fair figure.
TEST(ProgressText, NetworksStepsTimeTakenAndLeft) {
  EXPECT_EQ(progress_text(0, 0, 2100000, 3.0),
            "training: 0/21 networks, 0/2100000 steps, 0:03 taken, about ? left");
  EXPECT_EQ(progress_text(0, 4000, 2100000, 0.3),
            "training: 0/21 networks, 4000/2100000 steps, 0:00 taken, about 2:37 left");
  EXPECT_EQ(progress_text(7, 700000, 2100000, 30.0),
            "training: 7/21 networks, 700000/2100000 steps, 0:30 taken, about 1:00 left");
  EXPECT_EQ(progress_text(21, 2100000, 2100000, 90.0),
            "training: 21/21 networks, 2100000/2100000 steps, 1:30 taken, about 0:00 left");
}

// Steps count as each network's lines come, in every network still training; a finished
// network counts all its steps, the last ones after its last line included.
TEST(TrainingTally, CountsTheStepsOfEveryNetworkStillTraining) {
  TrainingTally tally;
  tally.total.fill(100000);
  tally.total[3] = 100200;  // 600 samples: 167 passes, the last 200 steps after line 100
  tally.total[7] = 0;       // no sample
  EXPECT_EQ(tally_text(tally, 1.0),
            "training: 0/21 networks, 0/2000200 steps, 0:01 taken, about ? left");
  record_steps(tally, COARSE_NETWORK, 3000, false);
  record_steps(tally, 0, 2000, false);
  record_steps(tally, 3, 1000, false);
  EXPECT_EQ(tally_text(tally, 1.0),
            "training: 0/21 networks, 6000/2000200 steps, 0:01 taken, about 5:32 left");
  record_steps(tally, 3, 100000, false);
  record_steps(tally, 3, 100000, true);
  record_steps(tally, 7, 0, true);
  record_steps(tally, 0, 250000, false);  // never past a network's total
  EXPECT_EQ(tally.taken[3], 100200);
  EXPECT_EQ(tally.taken[0], 100000);
  EXPECT_EQ(tally_text(tally, 20.0),
            "training: 2/21 networks, 203200/2000200 steps, 0:20 taken, about 2:57 left");
}

TEST(ProgressMode, InPlaceOnlyWhenStandardErrorAloneIsATerminal) {
  EXPECT_EQ(progress_mode(false, false), ProgressMode::Lines);
  EXPECT_EQ(progress_mode(false, true), ProgressMode::Lines);
  EXPECT_EQ(progress_mode(true, false), ProgressMode::InPlace);
  EXPECT_EQ(progress_mode(true, true), ProgressMode::Lines);
}

namespace {

std::array<int64_t, NETWORK_COUNT> steps_of_schedule() {
  std::array<int64_t, NETWORK_COUNT> steps;
  steps.fill(100000);
  steps[3] = 102000;
  return steps;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(TrainingDisplay, OffWritesNothing) {
  std::ostringstream err;
  {
    TrainingDisplay display(ProgressMode::Off, steps_of_schedule(), err);
    for (int32_t k = 0; k < NETWORK_COUNT; ++k) display.watch(k, 100000, true);
  }
  EXPECT_EQ(err.str(), "");
}

// Not a terminal: a whole line as each network is done, counting the steps of those still
// training; nothing for a progress line, nothing before the first or after the last.
TEST(TrainingDisplay, LinesModeWritesALineAsEachNetworkIsDone) {
  std::ostringstream err;
  {
    TrainingDisplay display(ProgressMode::Lines, steps_of_schedule(), err);
    display.watch(COARSE_NETWORK, 1000, false);
    display.watch(0, 1000, false);
    EXPECT_EQ(err.str(), "");
    display.watch(COARSE_NETWORK, 7000, false);
    display.watch(0, 100000, true);
    for (int32_t k = 1; k < NETWORK_COUNT; ++k) display.watch(k, 0, true);
  }
  const std::vector<std::string> lines = lines_of(err.str());
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0].rfind("training: 1/21 networks, 107000/2102000 steps, ", 0), 0u) << lines[0];
  int64_t done = 100000 + 7000;
  for (int32_t k = 1; k < NETWORK_COUNT; ++k) {
    done += k == COARSE_NETWORK ? 100000 - 7000 : k == 3 ? 102000 : 100000;
    const std::string start = "training: " + std::to_string(k + 1) + "/21 networks, " +
                              std::to_string(done) + "/2102000 steps, ";
    EXPECT_EQ(lines[k].rfind(start, 0), 0u) << lines[k];
    EXPECT_NE(lines[k].find(" taken, about "), std::string::npos) << lines[k];
  }
  EXPECT_EQ(err.str().find('\r'), std::string::npos);
}

// A terminal: one line rewritten after "\r" by the display's own clock, a few times a
// second however often the schedule reports, padded over a longer earlier text, ended by
// a newline when the display goes.
TEST(TrainingDisplay, InPlaceRewritesOneLineAFewTimesASecond) {
  std::ostringstream err;
  const auto start = std::chrono::steady_clock::now();
  {
    TrainingDisplay display(ProgressMode::InPlace, steps_of_schedule(), err);
    for (int64_t steps = 1000; steps <= 100000; steps += 1000) display.watch(5, steps, false);
    display.watch(5, 100000, true);
    display.watch(COARSE_NETWORK, 3000, false);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string text = err.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("\rtraining: 0/21 networks, 0/2102000 steps, 0:00 taken, about ? left", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\rtraining: 1/21 networks, 103000/2102000 steps, "), std::string::npos)
      << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  std::size_t redraws = 0;
  for (char c : text) redraws += c == '\r' ? 1 : 0;
  EXPECT_LE(redraws, 2 + static_cast<std::size_t>(seconds * 4)) << text;  // first, last, ticks
  // Every rewrite is as long as the longest before it, so nothing of an earlier one shows.
  std::size_t longest = 0, at = 0;
  while (at < text.size() - 1) {
    const std::size_t next = std::min(text.find('\r', at + 1), text.size() - 1);
    EXPECT_GE(next - at, longest);
    longest = std::max(longest, next - at);
    at = next;
  }
}

// On a terminal narrower than the line, the redraw stops one column short of the edge, where
// a full line would wrap and leave a new line per redraw; what a longer line left is blanked
// within the width too.
TEST(FittedRedraw, StaysWithinTheTerminalWidth) {
  const std::string line(77, 'x');
  const struct {
    std::string text;
    std::size_t shown;
    int columns;
    std::string expected;
  } cases[] = {
      {line, 0, 50, std::string(49, 'x')},
      {line, 0, 78, line},
      {line, 0, 77, std::string(76, 'x')},
      {line, 0, 0, line},  // width unknown: as it is
      {"abc", 77, 50, "abc" + std::string(46, ' ')},
      {"abc", 10, 50, "abc" + std::string(7, ' ')},
      {"abc", 10, 0, "abc" + std::string(7, ' ')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitted_redraw(c.text, c.shown, c.columns), c.expected)
        << c.text.size() << " shown " << c.shown << " in " << c.columns;
}
