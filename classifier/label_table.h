// The names of the 100 fine classes, row c = coarse class, column f = position within it.
#pragma once

#include <cstdint>

#include "dataset/label_hierarchy.h"

constexpr int32_t LABEL_FIELD = 80;  // each name zero-padded to this many characters

using LabelTable = char[COARSE_CLASSES][FINE_PER_COARSE][LABEL_FIELD];

extern const LabelTable LABEL_TABLE;

// The name of (coarse, fine), for coarse 0..19 and fine 0..4.
const char* label_name(int32_t coarse, int32_t fine);
