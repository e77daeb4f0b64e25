#include "host/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/cpu_quota.h"

namespace {

// The whole of a small system file; empty when it cannot be read.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tightest quota set on the cgroup `path` under `mount` or on any cgroup above it, up
// to the mount itself: a container sees its own quota at the root of its mount, and a
// path of the host's that its mount does not show ends there too. 0 when none is set.
template <class QuotaOf>
int32_t tightest_quota(const std::string& mount, std::string path, QuotaOf quota_of) {
  int32_t tightest = 0;
  while (true) {
    const int32_t cores = quota_of(mount + path);
    if (cores > 0 && (tightest == 0 || cores < tightest)) tightest = cores;
    if (path.empty() || path == "/") return tightest;
    path.erase(path.find_last_of('/'));
  }
}

int32_t cgroup_quota_cores() {
  const CgroupPaths paths = parse_proc_cgroup(read_text("/proc/self/cgroup"));
  int32_t cores = 0;
  auto take = [&cores](int32_t quota) {
    if (quota > 0 && (cores == 0 || quota < cores)) cores = quota;
  };
  if (!paths.unified.empty())
    take(tightest_quota("/sys/fs/cgroup", paths.unified, [](const std::string& folder) {
      return cpu_max_cores(read_text(folder + "/cpu.max"));
    }));
  if (!paths.cpu.empty())
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
      take(tightest_quota(mount, paths.cpu, [](const std::string& folder) {
        return cfs_quota_cores(read_text(folder + "/cpu.cfs_quota_us"),
                               read_text(folder + "/cpu.cfs_period_us"));
      }));
  return cores;
}

}  // namespace

int32_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int32_t cores = sched_getaffinity(0, sizeof set, &set) == 0
                      ? CPU_COUNT(&set)
                      : static_cast<int32_t>(std::thread::hardware_concurrency());
  const int32_t quota = cgroup_quota_cores();
  if (quota > 0) cores = std::min(cores, quota);
  return std::max(cores, 1);
}
