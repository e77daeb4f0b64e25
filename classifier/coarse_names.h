// The published names of the 20 coarse classes, in label order.
#pragma once

#include <cstdint>

extern const char* const COARSE_NAMES[20];

// The name of coarse class 0..19.
const char* coarse_name(int32_t coarse);
