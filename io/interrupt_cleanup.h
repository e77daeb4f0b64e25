// The temporary files an interruption must remove: names in a fixed table that a signal
// handler can read without locks or allocation.
#pragma once

#include <filesystem>

using NativeChar = std::filesystem::path::value_type;

// From now until disarmed, an interruption removes the file `name`: an absolute path
// (path::c_str()) that stays valid and unchanged meanwhile. Up to 16 names at once; more
// go unprotected.
void arm_interrupt_cleanup(const NativeChar* name);
void disarm_interrupt_cleanup(const NativeChar* name);

// Calls `remove` on every armed name, with no lock and no allocation: safe in a signal
// handler when `remove` is.
void remove_armed_files(void (*remove)(const NativeChar* name));
