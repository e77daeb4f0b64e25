/*
 * Parses the text of cgroup files into paths and whole core counts, leaving the reading of the
 * files to the caller. Both quota formats go through leading_number and whole_cores, so they share
 * one rounding and one meaning of 0.
 */
#include "host/cpu_quota.h"

#include <charconv>

namespace {

// The leading decimal number of `text` after spaces, or −1 when there is none.
int64_t leading_number(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits ends here as well and counts as none.
  if (error != std::errc()) return -1;
  // Moving past the number lets cpu_max_cores read the period with a second call on the same text.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// ⌈quota / period⌉, at least 1; 0 for a quota or period that is not positive.
int32_t whole_cores(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  // Rounds up: a quota of 150000 in a period of 100000 gives 249999 / 100000 = 2 cores.
  const int64_t cores = (quota + period - 1) / period;
  return cores > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cores);
}

}  // namespace

// Lines "ID:CONTROLLERS:PATH"; v2's has ID 0 and no controllers, v1's list them by comma.
CgroupPaths parse_proc_cgroup(std::string_view text) {
  CgroupPaths paths;
  while (!text.empty()) {
    const std::size_t end_of_line = text.find('\n');
    std::string_view line = text.substr(0, end_of_line);
    text.remove_prefix(end_of_line == std::string_view::npos ? text.size() : end_of_line + 1);
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    // Lines without two colons are skipped. Only the first two colons split the line, so a path
    // may contain more.
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (id == "0" && controllers.empty()) {
      paths.unified = path;
      continue;
    }
    for (std::string_view rest = controllers; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      // Whole names are compared, so "cpuset" or "cpuacct" does not pass for "cpu", while
      // "cpu,cpuacct" matches by its first entry.
      if (rest.substr(0, comma) == "cpu") paths.cpu = path;
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
  }
  return paths;
}

int32_t cpu_max_cores(std::string_view text) {
  if (text.substr(0, 3) == "max") return 0;
  const int64_t quota = leading_number(text);
  const int64_t period = leading_number(text);
  return whole_cores(quota, period);
}

// An unlimited quota of −1 needs no case of its own, since whole_cores turns it into 0.
int32_t cfs_quota_cores(std::string_view quota, std::string_view period) {
  const int64_t q = leading_number(quota);
  const int64_t p = leading_number(period);
  return whole_cores(q, p);
}
