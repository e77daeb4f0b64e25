#include "host/usable_cores.h"

#include <algorithm>
#include <bit>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The processors of the process's affinity mask (its processor group); every processor the
// system reports when the mask cannot be read. A job object's CPU rate is not read.
int32_t usable_cores() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
    return std::popcount(static_cast<unsigned long long>(process_mask));
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}
