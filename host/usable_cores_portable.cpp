#include "host/usable_cores.h"

#include <algorithm>
#include <thread>

// Where neither an affinity nor a quota can be read: every processor the system reports.
int32_t usable_cores() {
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}
