// The cores this process may run on: what `--jobs 0` means.
#pragma once

#include <cstdint>

// The processors of the process's CPU affinity, lowered to a cgroup CPU quota where one is
// set (rounded up to whole cores); at least 1.
int32_t usable_cores();
