#include "io/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <mutex>

#include "io/file_system.h"

namespace {

// Lock-free atomic pointers, the only shared state an asynchronous handler may read. Slots
// are claimed by compare-and-swap, so writes on several threads each keep their own.
std::array<std::atomic<const NativeChar*>, 16> armed_names;

}  // namespace

void arm_interrupt_cleanup(const NativeChar* name) {
  static std::once_flag installed;
  std::call_once(installed, install_interrupt_cleanup);
  for (std::atomic<const NativeChar*>& slot : armed_names) {
    const NativeChar* expected = nullptr;
    if (slot.compare_exchange_strong(expected, name)) return;
  }
}

void disarm_interrupt_cleanup(const NativeChar* name) {
  for (std::atomic<const NativeChar*>& slot : armed_names) {
    const NativeChar* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void remove_armed_files(void (*remove)(const NativeChar* name)) {
  for (const std::atomic<const NativeChar*>& slot : armed_names)
    if (const NativeChar* name = slot.load()) remove(name);
}
