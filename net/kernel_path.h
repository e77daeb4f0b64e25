// Which implementation of the layer passes runs: the literal reference loops, the portable
// fast paths, the AVX2 or AVX-512F fast paths, or the 4-lane SIMD128 fast paths (WebAssembly's
// SIMD128 instructions, and the same sources on 64-bit ARM and x86 through SIMDe). Every path
// gives the same bits for every input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reference is 0, so a pass that runs before start-up initialisation takes the reference.
// A path for another instruction set is one more value here and one more case in each
// layer's dispatching entries.
enum class KernelPath : int32_t { Reference = 0, Portable = 1, Avx2 = 2, Simd128 = 3, Avx512 = 4 };

// Every path, in the order the messages list them: slowest first.
inline constexpr KernelPath KERNEL_PATHS[] = {KernelPath::Reference, KernelPath::Portable,
                                              KernelPath::Simd128, KernelPath::Avx2,
                                              KernelPath::Avx512};

// The fastest path this processor runs: Avx512, else Avx2, when the build has it and the CPU
// and the operating system support it (never Avx512 in a build that emulates it); else
// Simd128 when the build has it (in WebAssembly, where an engine that loaded the module runs
// it; on 64-bit ARM; on x86 with SSSE3 and SSE4.1); Portable otherwise.
KernelPath best_kernel_path();

// True when this build has the path's code, whether or not this processor runs it.
bool kernel_path_built(KernelPath path);

// True when this build has the path and this processor runs it.
bool kernel_path_runs(KernelPath path);

// Why the path does not run here ("this processor has no AVX2", ...); empty when it runs.
// A build with CNN_AVX512_SIMDE runs its Avx512 path, emulated, wherever AVX2 runs.
std::string kernel_path_problem(KernelPath path);

// The path the passes take; best_kernel_path() from start-up on.
KernelPath active_kernel_path();

// Throws std::invalid_argument, with kernel_path_problem, for a path that does not run here.
void set_kernel_path(KernelPath path);

// "reference", "portable", "avx2", "simd128", "avx512".
const char* kernel_path_name(KernelPath path);

// The path of that name, or nothing.
std::optional<KernelPath> kernel_path_named(std::string_view name);

// The names of the paths this build has, "reference, portable or avx2", for a help text.
std::string built_path_names();

// The paths only other builds have, "avx2 is in other builds" (an x86 one, where this is
// not), or "" when this build has every path.
std::string paths_elsewhere();

// The value of the programs' --code-path option: sets `path` to the path of that name when
// it runs here and returns ""; otherwise returns the error text and leaves `path` alone.
std::string parse_code_path(const std::string& name, KernelPath& path);
