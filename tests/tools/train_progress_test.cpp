/*
 * Checks how training progress is counted, worded and shown. The first tests cover the pure parts:
 * steps per network, clock text, the progress line and the choice of mode. The display tests then
 * send the same made-up schedule through each mode into a string stream. They compare step counts
 * and layout but leave most times open, because those depend on the clock.
 */
#include "tools/train_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tool_fixture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

TEST(TrainingSteps, WholePassesUntil100000) {
  struct Case {
    int64_t samples, steps;
  };
  // Steps are whole passes over the samples: 33 passes over 3000 give only 99000, so a 34th brings
  // 102000, and 600 samples need 167 passes. With more than 100000 samples one pass is enough, and
  // with none there is nothing to train.
  for (const Case& c :
       {Case{50000, 100000}, Case{2500, 100000}, Case{3000, 102000}, Case{600, 100200},
        Case{1, 100000}, Case{100000, 100000}, Case{100001, 100001}, Case{0, 0}})
    EXPECT_EQ(training_steps(c.samples), c.steps) << c.samples;
}

// The fine networks take their class's records, the coarse network all of them.
TEST(ScheduleSteps, FineNetworksByClassCoarseOnEveryRecord) {
  std::array<int64_t, 20> per_coarse{};
  per_coarse.fill(250);
  per_coarse[4] = 3000;
  per_coarse[7] = 0;
  const std::array<int64_t, NETWORK_COUNT> steps = schedule_steps(per_coarse);
  EXPECT_EQ(steps[0], 100000);
  EXPECT_EQ(steps[4], 102000);
  EXPECT_EQ(steps[7], 0);
  // Eighteen classes of 250, one of 3000 and the empty one make 7500 samples. That is 14 passes,
  // or 105000 steps.
  EXPECT_EQ(steps[COARSE_NETWORK], training_steps(18 * 250 + 3000));
}

TEST(ClockText, MinutesAndSecondsThenHours) {
  EXPECT_EQ(clock_text(0.0), "0:00");
  EXPECT_EQ(clock_text(9.4), "0:09");
  // Rounding has to come before the split into minutes and seconds, otherwise this would read
  // 0:60.
  EXPECT_EQ(clock_text(59.6), "1:00");
  EXPECT_EQ(clock_text(754.0), "12:34");
  EXPECT_EQ(clock_text(3599.0), "59:59");
  EXPECT_EQ(clock_text(3600.0), "1:00:00");
  // 7384 = 2 × 3600 + 3 × 60 + 4; once there are hours, the minutes get two digits.
  EXPECT_EQ(clock_text(7384.0), "2:03:04");
  EXPECT_EQ(clock_text(-3.0), "0:00");
}

// Time left: the time taken scaled by the steps to go over the steps done.
TEST(ProgressText, NetworksStepsTimeTakenAndLeft) {
  // With no step done there is nothing to scale by, so the time left is a question mark.
  EXPECT_EQ(progress_text(0, 0, 2100000, 3.0),
            "training: 0/21 networks, 0/2100000 steps, 0:03 taken, about ? left");
  // 700000 steps took 30 seconds, so the remaining 1400000 take 30 × 1400000 / 700000 = 60.
  EXPECT_EQ(progress_text(7, 700000, 2100000, 30.0),
            "training: 7/21 networks, 700000/2100000 steps, 0:30 taken, about 1:00 left");
  EXPECT_EQ(progress_text(21, 2100000, 2100000, 90.0),
            "training: 21/21 networks, 2100000/2100000 steps, 1:30 taken, about 0:00 left");
}

TEST(ProgressMode, OnlyWhenStandardErrorIsATerminal) {
  // While the first argument is false the second makes no difference; it only chooses between the
  // two visible modes.
  EXPECT_EQ(progress_mode(false, false), ProgressMode::Off);
  EXPECT_EQ(progress_mode(false, true), ProgressMode::Off);
  EXPECT_EQ(progress_mode(true, false), ProgressMode::InPlace);
  EXPECT_EQ(progress_mode(true, true), ProgressMode::Lines);
}

#ifndef _WIN32
TEST(IsTerminal, FilesAndPipesAreNot) {
  TempFolder folder;
  const int file = open((folder / "f.txt").string().c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(is_terminal(file));
  close(file);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(is_terminal(pipe_ends[0]));
  EXPECT_FALSE(is_terminal(pipe_ends[1]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  const int tty = open("/dev/tty", O_RDWR);
  if (tty >= 0) {  // only with a controlling terminal
    EXPECT_TRUE(is_terminal(tty));
    close(tty);
  }
}
#endif

namespace {

// Twenty networks of 100000 steps and one of 102000 give the total of 2102000 seen in the texts
// below. The odd one at index 3 shows whether each network's own count is added.
std::array<int64_t, NETWORK_COUNT> steps_of_schedule() {
  std::array<int64_t, NETWORK_COUNT> steps;
  steps.fill(100000);
  steps[3] = 102000;
  return steps;
}

}  // namespace

TEST(TrainingDisplay, OffWritesNothing) {
  // The inner scope destroys the display before the stream is read, so whatever its destructor
  // writes is part of the check.
  std::ostringstream err;
  {
    TrainingDisplay display(ProgressMode::Off, steps_of_schedule(), err);
    for (int32_t k = 0; k < NETWORK_COUNT; ++k) display.network_done(k);
  }
  EXPECT_EQ(err.str(), "");
}

// A whole line after each network, nothing before the first or after the last.
TEST(TrainingDisplay, LinesModeWritesALineAfterEachNetwork) {
  std::ostringstream err;
  {
    TrainingDisplay display(ProgressMode::Lines, steps_of_schedule(), err);
    for (int32_t k = 0; k < NETWORK_COUNT; ++k) display.network_done(k);
  }
  std::istringstream in(err.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // An ASSERT, because the loop below indexes lines by network and would run past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 21u);
  int64_t done = 0;
  for (int32_t k = 0; k < NETWORK_COUNT; ++k) {
    // The sum runs along with the networks: 300000 after the third, 402000 after the fourth.
    done += k == 3 ? 102000 : 100000;
    const std::string start = "training: " + std::to_string(k + 1) + "/21 networks, " +
                              std::to_string(done) + "/2102000 steps, ";
    // rfind from position 0 can match only at the start, which makes it a prefix test. The rest of
    // the line holds times and is checked only for its wording.
    EXPECT_EQ(lines[k].rfind(start, 0), 0u) << lines[k];
    EXPECT_NE(lines[k].find(" taken, about "), std::string::npos) << lines[k];
  }
  EXPECT_EQ(err.str().find('\r'), std::string::npos);
}

// One line rewritten after "\r", padded over a longer earlier text, ended by a newline
// when the display goes.
TEST(TrainingDisplay, InPlaceRewritesOneLine) {
  std::ostringstream err;
  {
    TrainingDisplay display(ProgressMode::InPlace, steps_of_schedule(), err);
    display.network_done(0);
    display.network_done(1);
  }
  const std::string text = err.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("\rtraining: 0/21 networks, 0/2102000 steps, 0:00 taken, about ? left", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\rtraining: 1/21 networks, 100000/2102000 steps, "), std::string::npos);
  EXPECT_NE(text.find("\rtraining: 2/21 networks, 200000/2102000 steps, "), std::string::npos);
  // The first newline is also the last character, so there is exactly one and it comes after every
  // rewrite.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  // Every rewrite is as long as the longest before it, so nothing of an earlier one shows.
  std::size_t longest = 0, at = 0;
  while (at < text.size() - 1) {
    // Each piece runs from one '\r' to the next. For the last piece find returns npos, and min
    // cuts that down to the closing newline, which also ends the loop.
    const std::size_t next = std::min(text.find('\r', at + 1), text.size() - 1);
    EXPECT_GE(next - at, longest);
    longest = std::max(longest, next - at);
    at = next;
  }
}
