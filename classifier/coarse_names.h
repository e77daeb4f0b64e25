// The published names of the 20 coarse classes, in label order.
#pragma once

#include <cstdint>

#include "dataset/label_hierarchy.h"

extern const char* const COARSE_NAMES[COARSE_CLASSES];

// The name of coarse class 0..19.
const char* coarse_name(int32_t coarse);

// What the pictures call network 0..20: the coarse network, or the coarse class whose fine
// classes a fine network tells apart.
const char* network_name(int32_t index);
