// The published CIFAR-100 label hierarchy: the five fine labels (0..99) of each coarse class
// (0..19, the coarse labels as published), and where a fine label stands within its coarse
// class, the position a training file holds.
#pragma once

#include <cstdint>

#include "dataset/label_hierarchy.h"

constexpr int32_t PUBLISHED_FINE_LABELS = 100;

// Row c: the fine labels of coarse class c in increasing order, the order of the label table.
extern const int32_t FINE_LABELS_OF_COARSE[COARSE_CLASSES][FINE_PER_COARSE];

// The coarse class of a fine label 0..99.
int32_t coarse_of_fine(int32_t fine);

// The rank 0..4 of a fine label 0..99 among the five labels of its coarse class.
int32_t position_of_fine(int32_t fine);

// The published fine label 0..99 of (coarse, position); −1 when either is out of range.
int32_t published_label(int32_t coarse, int32_t position);
