// The look of each of the 100 synthetic classes. The coarse class fixes the background
// colour and texture and a band of a second colour along one side; the fine position fixes
// the foreground shape and colour. Every picture moves, sizes and tints at random and adds
// pixel noise.
#pragma once

#include <cstdint>

#include "tools/synth_random.h"

// Writes the 3,072 plane bytes (red, green, blue planes of 32 × 32, rows from the top) of
// one picture of class (coarse 0..19, fine 0..4).
void draw_synth_picture(int32_t coarse, int32_t fine, SynthRandom& random, uint8_t* planes);
