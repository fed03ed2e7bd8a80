// The game's random numbers: a small byte generator over a 128-byte state.
#pragma once

#include <cstdint>

// Generator state: bytes 0..126 are the pool, byte 127 the position. Also readable as 32
// little-endian words. All zero at start; only rand_seed seeds it.
extern uint8_t seed[128];

uint8_t rnd();                              // one random byte
int32_t _random(int32_t min, int32_t max);  // random integer in [min, max] (either order)
void init_rnd(int32_t n);                   // every word of the state = n, then 2048 draws
