/*
 * Steps one shared 32-bit state per draw and returns its bits 16 to 30: state 1 becomes 2745024,
 * giving 41.
 */
#include "net/random.h"

namespace {
uint32_t state = 1;
}

int32_t random_draw() {
  state = state * 214013u + 2531011u;  // modulo 2^32 by unsigned wrap-around
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

void random_reset() { state = 1; }

uint32_t random_state() { return state; }

void set_random_state(uint32_t saved) { state = saved; }
