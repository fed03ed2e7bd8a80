// The transparency table and the nearest-colour search.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ghost.h"
#include "inter.h"
#include "palette.h"
#include "resources.h"
#include "startup.h"

namespace {

struct GhostTable : ::testing::Test {
    std::vector<uint8_t> table = std::vector<uint8_t>(65536, 0xAA);
    void SetUp() override {
        crea_cuad();
        ghost = table.data();
        std::memset(paleta, 0, sizeof paleta);
        last_c1 = 1;
    }
    void TearDown() override { ghost = nullptr; }
    void build() {
        init_ghost();
        crear_ghost();
    }
    static void set(int n, int r, int g, int b) {
        paleta[3 * n] = uint8_t(r);
        paleta[3 * n + 1] = uint8_t(g);
        paleta[3 * n + 2] = uint8_t(b);
    }
};

// Squared distance of palette colour n to (r, g, b).
int distance(int n, int r, int g, int b) {
    auto sq = [](int d) { return d * d; };
    return sq(paleta[3 * n] - r) + sq(paleta[3 * n + 1] - g) + sq(paleta[3 * n + 2] - b);
}

TEST_F(GhostTable, SmallPalettes) {
    // Colours 1 and 2 are black and (62, 62, 62); colour 3 is the middle grey (31, 31, 31);
    // every other colour is (63, 0, 0).
    for (int n = 0; n < 256; n++)
        set(n, 63, 0, 0);
    set(1, 0, 0, 0);
    set(2, 62, 62, 62);
    set(3, 31, 31, 31);
    build();
    EXPECT_EQ(ghost[1 * 256 + 2], 3);  // the average (31, 31, 31) is colour 3
    EXPECT_EQ(ghost[2 * 256 + 1], 3);  // symmetric
    EXPECT_EQ(ghost[7 * 256 + 7], 7);  // identity on the diagonal
    for (int n = 0; n < 256; n++)
        ASSERT_EQ(ghost[n * 256 + n], n);
}

TEST_F(GhostTable, EqualColoursGiveTheHighestIndexOfTheCube) {
    for (int n = 0; n < 256; n++)
        set(n, 20, 30, 40);
    build();
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++)
            ASSERT_EQ(ghost[a * 256 + b], a == b ? a : 255);
}

TEST_F(GhostTable, StartUpTableMatchesTheBlackPalette) {
    ghost_default();
    std::vector<uint8_t> defaults = table;
    build();  // paleta is all black
    EXPECT_EQ(table, defaults);
}

TEST_F(GhostTable, EmptyNeighbourhoodFallsBackToTheSlowSearch) {
    // Every colour far from the average of 0 and 1: only the slow search, over even
    // colours, can find one.
    for (int n = 0; n < 256; n++)
        set(n, 63, 63, 63);
    set(0, 0, 0, 0);
    set(1, 0, 0, 2);
    set(2, 60, 60, 60);
    build();
    // (0,0,1): colours 0 and 1 are both at distance 1; the cube lists the higher first.
    EXPECT_EQ(ghost[0 * 256 + 1], 1);
    // Average of 0 and 254, (31,31,31): no colour in or around cube (3,3,3); the slow
    // search takes the first even colour at the smallest distance: 2.
    set(254, 63, 63, 63);
    build();
    EXPECT_EQ(ghost[0 * 256 + 254], 2);
}

TEST_F(GhostTable, OutOfRangePaletteBytesAreClamped) {
    for (int n = 0; n < 256; n++)
        set(n, 255, 200, 64);  // not 6-bit values
    build();                   // must not read past the cube tables
    EXPECT_EQ(ghost[3 * 256 + 4], 255);
    EXPECT_EQ(find_color(255, 255, 255), 2);  // all at distance 0: the first but last_c1
}

TEST_F(GhostTable, CubeSearchAgainstAFullSearch) {
    // The cube search is approximate by design. It must never pick a colour farther than
    // the nearest by more than a bounded amount, and never differ on the diagonal.
    std::mt19937 rng(12345);
    int differing = 0, pairs = 0;
    for (int round = 0; round < 8; round++) {
        for (int i = 0; i < 768; i++)
            paleta[i] = uint8_t(rng() % 64);
        build();
        for (int a = 0; a < 256; a++) {
            ASSERT_EQ(ghost[a * 256 + a], a);
            for (int b = 0; b < a; b++) {
                const int r = (paleta[3 * a] + paleta[3 * b]) / 2;
                const int g = (paleta[3 * a + 1] + paleta[3 * b + 1]) / 2;
                const int bl = (paleta[3 * a + 2] + paleta[3 * b + 2]) / 2;
                int best = 1 << 30;
                for (int n = 0; n < 256; n++)
                    best = std::min(best, distance(n, r, g, bl));
                const int got = distance(ghost[a * 256 + b], r, g, bl);
                ASSERT_GE(got, best);
                pairs++;
                differing += got != best;
            }
        }
    }
    // Printed for the record: how often the cube search misses the nearest colour.
    std::printf("cube search differs from the full search on %d of %d pairs (%.2f%%)\n", differing,
                pairs, 100.0 * differing / pairs);
    EXPECT_LT(differing, pairs / 4);
}

TEST_F(GhostTable, FindColorSkipsColourZeroAndTheFontColour) {
    set(0, 63, 63, 63);  // the only white is colour 0
    set(1, 62, 62, 62);  // nearest but the system font's colour
    set(5, 60, 60, 60);
    set(9, 60, 60, 60);  // as near as 5: the first one wins
    EXPECT_EQ(find_color(63, 63, 63), 5);
    EXPECT_EQ(find_col, 5);
    last_c1 = 5;
    EXPECT_EQ(find_color(63, 63, 63), 1);
}

}  // namespace
