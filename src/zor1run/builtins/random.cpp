// The game's random generator. The sequence is part of the language: games seeded with
// rand_seed replay the same numbers in every run, so the steps are kept exactly.
#include "random.h"

#include <cstdint>

uint8_t seed[128] = {};

uint8_t rnd() {
    // A negative seed leaves a position of 128 or more in byte 127; the position is taken
    // modulo 128 so the first step reads inside the pool (a no-op for every other state).
    const int p = seed[127] & 127;
    int next = (p + seed[p]) & 127;
    if (next == 127) next = 0;
    seed[127] = uint8_t(next);
    const int q = (p + 1) & 255;
    seed[next] = uint8_t((q + seed[next]) & 255);
    return seed[next];
}

int32_t _random(int32_t min, int32_t max) {
    if (max < min) {
        const int32_t t = min;
        min = max;
        max = t;
    }
    const uint32_t r1 = rnd(), r2 = rnd(), r3 = rnd(), r4 = rnd();
    const int64_t range = int64_t(max) - min + 1;
    if (range > INT32_MAX) {
        // A range that does not fit a 32-bit int (rand(0, 2147483647), the full range of
        // integers...) would make the modulus 0 or negative. Such a range draws a full
        // 32-bit value instead of 31 bits, so the whole of it can come out.
        const uint32_t v = (r1 << 24) | (r2 << 16) | (r3 << 8) | r4;
        return int32_t(min + int64_t(v % uint64_t(range)));
    }
    const int32_t v = int32_t(((r1 & 127) << 24) | (r2 << 16) | (r3 << 8) | r4);
    return int32_t(min + v % int32_t(range));
}

void init_rnd(int32_t n) {
    for (int k = 0; k < 128; k++)
        seed[k] = uint8_t(uint32_t(n) >> (8 * (k % 4)));
    for (int k = 0; k < 2048; k++)
        rnd();
}
