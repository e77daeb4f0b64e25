// How often one network alone names held-out pictures right, as each network of the bank
// is trained: the coarse network every picture's coarse class, the fine network of coarse
// class c the fine class of the pictures of class c. Each picture goes through the canvas
// as Tab puts it there and through the network as a stage of Enter runs it.
#pragma once

#include <cstdint>
#include <span>

#include "classifier/bank.h"

struct NetworkScore {
  int64_t pictures = 0;  // the pictures the network tells apart
  int64_t right = 0;     // of those, named right
};

// Adds records `first` .. `first` + `count` − 1 of `records` (the program's layout, labels
// in range, a whole number of records; the range within them) to `score`: those of them
// network `index` tells apart.
void score_network(Network& network, int32_t index, std::span<const uint8_t> records, int64_t first,
                   int64_t count, NetworkScore& score);
