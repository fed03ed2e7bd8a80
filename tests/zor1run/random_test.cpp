// The game's random generator: fixed sequences from the all-zero state and after seeding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "random.h"

namespace {

std::vector<int> draws(int n, int32_t min, int32_t max) {
    std::vector<int> v;
    for (int k = 0; k < n; k++)
        v.push_back(_random(min, max));
    return v;
}

TEST(Random, FirstBytesFromTheZeroState) {
    std::memset(seed, 0, sizeof seed);
    std::vector<int> bytes;
    for (int k = 0; k < 8; k++)
        bytes.push_back(rnd());
    EXPECT_EQ(bytes, (std::vector<int>{1, 1, 2, 3, 5, 8, 13, 21}));
}

TEST(Random, KnownSequences) {
    struct Case {
        const char* name;
        bool seeded;
        int32_t seed_value;
        std::vector<int> first_five;
    } cases[] = {
        {"unseeded", false, 0, {67, 17, 24, 15, 9}},
        {"rand_seed(1)", true, 1, {52, 95, 20, 50, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(seed, 0, sizeof seed);
        if (c.seeded) init_rnd(c.seed_value);
        EXPECT_EQ(draws(5, 0, 99), c.first_five);
    }
}

TEST(Random, SeedingReplaysTheSameNumbers) {
    init_rnd(12345);
    const std::vector<int> first = draws(20, -1000, 1000);
    draws(7, 0, 9);
    init_rnd(12345);
    EXPECT_EQ(draws(20, -1000, 1000), first);
}

TEST(Random, ResultsStayInTheRange) {
    struct Case {
        const char* name;
        int32_t a, b, lo, hi;
    } cases[] = {
        {"reversed bounds", 10, 1, 1, 10},
        {"single value", 7, 7, 7, 7},
        {"negative range", -5, -3, -5, -3},
        // A range that does not fit 32 bits draws over the whole of it.
        {"whole int range", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
        {"0 .. INT32_MAX", 0, INT32_MAX, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_rnd(3);
        for (int v : draws(400, c.a, c.b)) {
            EXPECT_GE(v, c.lo);
            EXPECT_LE(v, c.hi);
        }
    }
    init_rnd(3);
    std::vector<int> r = draws(400, 10, 1);
    EXPECT_NE(std::find(r.begin(), r.end(), 1), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), 10), r.end());
}

TEST(Random, WholeRangeReachesBothHalves) {
    init_rnd(9);
    bool negative = false, high = false;
    for (int v : draws(200, INT32_MIN, INT32_MAX)) {
        negative |= v < 0;
        high |= v >= (1 << 30);
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(high);
}

// A negative seed leaves a position of 128 or more: it is taken modulo 128, so the
// generator keeps to its 128 bytes and still gives a fixed sequence.
TEST(Random, NegativeSeedStaysInsideTheState) {
    init_rnd(-1);
    const std::vector<int> first = draws(10, 0, 99);
    init_rnd(-1);
    EXPECT_EQ(draws(10, 0, 99), first);
    for (int k = 0; k < 1000; k++) {
        rnd();
        ASSERT_LT(seed[127], 127);
    }
}

}  // namespace
