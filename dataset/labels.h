// Every fact of the labels, in one place: the two levels and the networks that tell them
// apart, the published CIFAR-100 numbering of the fine labels, and the names of both levels.
#pragma once

#include <cstdint>

// 20 coarse classes of 5 fine classes each; network c < 20 tells apart the fine classes of
// coarse class c, and network 20, the coarse network, the coarse classes.
constexpr int32_t COARSE_CLASSES = 20;  // coarse labels 0..19
constexpr int32_t FINE_PER_COARSE = 5;  // fine positions 0..4 within a coarse class

constexpr int32_t COARSE_NETWORK = COARSE_CLASSES;  // one past the last fine network
constexpr int32_t NETWORK_COUNT = COARSE_NETWORK + 1;

// The outputs of network `index`, one per class it tells apart.
constexpr int32_t network_outputs(int32_t index) {
  return index == COARSE_NETWORK ? COARSE_CLASSES : FINE_PER_COARSE;
}

// The published hierarchy: the five fine labels (0..99) of each coarse class (0..19, the
// coarse labels as published), and where a fine label stands within its coarse class, the
// position a training file holds.
constexpr int32_t PUBLISHED_FINE_LABELS = 100;

// Row c: the fine labels of coarse class c in increasing order, the order of the label table.
extern const int32_t FINE_LABELS_OF_COARSE[COARSE_CLASSES][FINE_PER_COARSE];

// The coarse class of a fine label 0..99.
int32_t coarse_of_fine(int32_t fine);

// The rank 0..4 of a fine label 0..99 among the five labels of its coarse class.
int32_t position_of_fine(int32_t fine);

// The published fine label 0..99 of (coarse, position); −1 when either is out of range.
int32_t published_label(int32_t coarse, int32_t position);

// The published names of the 20 coarse classes, in label order.
extern const char* const COARSE_NAMES[COARSE_CLASSES];

// The name of coarse class 0..19.
const char* coarse_name(int32_t coarse);

// What the pictures call network 0..20: the coarse network, or the coarse class whose fine
// classes a fine network tells apart.
const char* network_name(int32_t index);

// The names of the 100 fine classes, row c = coarse class, column f = position within it.
constexpr int32_t LABEL_FIELD = 80;  // each name zero-padded to this many characters

using LabelTable = char[COARSE_CLASSES][FINE_PER_COARSE][LABEL_FIELD];

extern const LabelTable LABEL_TABLE;

// The name of (coarse, fine), for coarse 0..19 and fine 0..4.
const char* label_name(int32_t coarse, int32_t fine);
