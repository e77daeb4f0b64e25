// The cgroup CPU quota as whole cores, from the text of the files that set it. Each
// function gives 0 when no quota is set or the text is not understood.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A process's cgroups from its /proc/self/cgroup: the path in the unified (v2) hierarchy
// ("0::PATH") and in the v1 hierarchy whose controllers include "cpu"; empty when absent.
struct CgroupPaths {
  std::string unified;
  std::string cpu;
};
CgroupPaths parse_proc_cgroup(std::string_view text);

// cgroup v2 cpu.max: "QUOTA PERIOD" in microseconds, or "max PERIOD" for no limit.
int32_t cpu_max_cores(std::string_view text);

// cgroup v1 cpu.cfs_quota_us and cpu.cfs_period_us; a quota of −1 is no limit.
int32_t cfs_quota_cores(std::string_view quota, std::string_view period);
