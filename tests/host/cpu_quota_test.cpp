/*
 * Feeds the cgroup parsers text as the kernel's files hold it, so the results do not depend on the
 * machine running the tests. One parser finds the cgroup paths; the other two turn a quota and its
 * period into whole cores, with 0 for no limit and for text that gives no usable quota.
 */
#include "host/cpu_quota.h"

#include <gtest/gtest.h>

TEST(ParseProcCgroup, FindsTheUnifiedAndTheCpuHierarchies) {
  struct Case {
    const char* text;
    const char* unified;
    const char* cpu;
  };
  // Controllers are matched as whole names in a comma-separated list: in the third case "cpuacct"
  // is passed over and /b is taken, not /a.
  const Case cases[] = {
      {"0::/user.slice/session-2.scope\n", "/user.slice/session-2.scope", ""},
      {"12:pids:/\n4:cpu,cpuacct:/docker/ab12\n3:cpuset:/docker/ab12\n0::/\n", "/", "/docker/ab12"},
      {"2:cpuacct:/a\n1:cpu:/b\n", "", "/b"},
      {"5:cpuacct,cpu:/c", "", "/c"},        // no final newline
      {"7:cpuset:/d\n", "", ""},             // "cpuset" is not "cpu"
      {"garbage\n\n1:name=systemd:/\n", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const CgroupPaths paths = parse_proc_cgroup(c.text);
    EXPECT_EQ(paths.unified, c.unified) << c.text;
    EXPECT_EQ(paths.cpu, c.cpu) << c.text;
  }
}

// Whole cores, rounded up: half a core still runs one job.
TEST(CpuMaxCores, QuotaOverPeriodRoundedUp) {
  struct Case {
    const char* text;
    int32_t cores;
  };
  // 150000 / 100000 is 1.5 and gives 2. A period of 0 must give 0, not a division by zero.
  const Case cases[] = {
      {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
      {"100000 100000", 1}, {"1200000 100000\n", 12}, {"", 0}, {"0 100000", 0},
      {"100000 0", 0},     {"junk", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cpu_max_cores(c.text), c.cores) << c.text;
}

TEST(CfsQuotaCores, MinusOneIsNoLimit) {
  struct Case {
    const char* quota;
    const char* period;
    int32_t cores;
  };
  const Case cases[] = {
      {"-1\n", "100000\n", 0}, {"200000\n", "100000\n", 2}, {"250000", "100000", 3},
      {"", "100000", 0},       {"100000", "", 0},           {"400000\n", "200000\n", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cfs_quota_cores(c.quota, c.period), c.cores) << c.quota << " / " << c.period;
}
