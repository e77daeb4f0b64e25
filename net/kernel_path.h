// Which implementation of the layer passes runs: the literal reference loops, the portable
// fast paths, or the AVX2 fast paths. Every path gives the same bits for every input.
#pragma once

#include <cstdint>

// Reference is 0, so a pass that runs before start-up initialisation takes the reference.
enum class KernelPath : int32_t { Reference = 0, Portable = 1, Avx2 = 2 };

// The fastest path this processor runs: Avx2 when the CPU and the operating system support
// it, Portable otherwise.
KernelPath best_kernel_path();

// The path the passes take; best_kernel_path() from start-up on.
KernelPath active_kernel_path();

// For tests and benchmarks. Choosing Avx2 on a processor without it is the caller's fault.
void set_kernel_path(KernelPath path);

const char* kernel_path_name(KernelPath path);
