// The process-wide random generator: integers 0 to 32767, never seeded, so every run
// builds the same networks. It is the linear congruential generator of the Windows C
// runtime, so every platform draws the same sequence.
#pragma once

#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

// Next number of the sequence: 41, 18467, 6334, 26500, 19169, ...
int32_t random_draw();

// Puts the generator back to its start; for tests only, the program never calls it.
void random_reset();

// The generator's whole state: a bank file keeps it, so a loaded bank goes on drawing
// exactly where the training that made it stopped.
uint32_t random_state();
void set_random_state(uint32_t state);
