// Fades (targets and their steps over frames), fade_off's immediate black, and palette
// rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "harness.h"
#include "mini_game.h"
#include "palette.h"

using mini_game::call;

namespace {

enum Code { fade = 14, fade_on = 58, fade_off = 59, roll_palette = 68 };

// Entry x of a recognisable palette: (x mod 64, x / 64, 5).
void number_palette() {
    for (int x = 0; x < 256; x++) {
        paleta[3 * x] = uint8_t(x % 64);
        paleta[3 * x + 1] = uint8_t(x / 64);
        paleta[3 * x + 2] = 5;
    }
}
int entry(int x) { return paleta[3 * x] + 64 * paleta[3 * x + 1]; }  // the x it came from

// Sets the shown levels as if a fade had finished at `level`.
void levels_at(int level) {
    now_dacout_r = now_dacout_g = now_dacout_b = level;
    dacout_r = dacout_g = dacout_b = level;
}

TEST(Fade, Targets) {
    struct Case {
        const char* name;
        int32_t r, g, b, speed;
        int tr, tg, tb;
    } cases[] = {
        {"normal", 100, 100, 100, 8, 0, 0, 0},
        {"black", 0, 0, 0, 8, 64, 64, 64},
        {"white", 200, 200, 200, 8, -64, -64, -64},
        {"clamped", 300, -5, 50, 4, -64, 64, 32},
        {"truncated quotient", 99, 1, 150, 2, 1, 64, -32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame g;
        levels_at(0);
        mem[fading] = 0;
        EXPECT_EQ(call(fade, {c.r, c.g, c.b, c.speed}), 0);
        EXPECT_EQ(dacout_r, c.tr);
        EXPECT_EQ(dacout_g, c.tg);
        EXPECT_EQ(dacout_b, c.tb);
        EXPECT_EQ(dacout_speed, c.speed);
        EXPECT_EQ(mem[fading], c.tr != 0 || c.tg != 0 || c.tb != 0);
    }
}

// The levels step toward the targets once per frame, by the speed, without passing them.
TEST(Fade, StepsOverFrames) {
    struct Case {
        const char* name;
        int from;
        int32_t percent, speed;
        std::vector<int> levels;  // red level after each frame
    } cases[] = {
        {"back to normal at speed 8", 64, 100, 8, {56, 48, 40, 32, 24, 16, 8, 0, 0}},
        {"to black at speed 20", 0, 0, 20, {20, 40, 60, 64, 64}},
        {"negative speed counts by its size", 0, 0, -32, {32, 64, 64}},
        {"to white", 0, 200, 64, {-64, -64}},
        {"speed 0 never arrives", 64, 100, 0, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame g;
        number_palette();
        levels_at(c.from);
        call(fade, {c.percent, c.percent, c.percent, c.speed});
        EXPECT_EQ(mem[fading], 1);
        std::vector<int> seen;
        for (size_t k = 0; k < c.levels.size(); k++) {
            g.frames(1);
            seen.push_back(now_dacout_r);
        }
        EXPECT_EQ(seen, c.levels);
        // fading drops on the frame after the levels arrive, and never for speed 0.
        EXPECT_EQ(mem[fading], c.speed == 0 ? 1 : 0);
    }
}

TEST(Fade, OffIsBlackAtOnceAndOnFadesBackIn) {
    mini_game::IdleGame g;
    number_palette();
    levels_at(0);
    call(fade_off, {});
    EXPECT_EQ(now_dacout_r, 64);
    EXPECT_EQ(now_dacout_g, 64);
    EXPECT_EQ(now_dacout_b, 64);
    EXPECT_EQ(mem[fading], 0);
    EXPECT_EQ(std::vector<uint8_t>(dac, dac + 768), std::vector<uint8_t>(768, 0));

    call(fade_on, {});
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(mem[fading], 1);
    g.frames(8);
    EXPECT_EQ(now_dacout_r, 0);
    EXPECT_EQ(std::memcmp(dac, paleta, 768), 0);
}

TEST(RollPalette, RotatesARange) {
    struct Case {
        const char* name;
        int32_t first, count, inc;
        std::vector<std::pair<int, int>> moved;  // (position, entry that is now there)
    } cases[] = {
        {"forward", 16, 8, 1, {{17, 16}, {23, 22}, {16, 23}, {15, 15}, {24, 24}}},
        {"backward", 16, 8, -1, {{23, 16}, {16, 17}, {22, 23}}},
        {"cut at the end", 250, 20, 1, {{251, 250}, {250, 255}, {249, 249}, {0, 0}}},
        {"negative first colour", -5, 3, 1, {{6, 5}, {7, 6}, {5, 7}, {4, 4}, {8, 8}}},
        {"increment beyond the count", 16, 8, 17, {{17, 16}, {16, 23}}},
        {"negative count", 16, -8, 1, {{17, 16}, {16, 23}}},
        {"nothing to rotate", 40, 0, 3, {{40, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame g;
        number_palette();
        activar_paleta = 0;
        EXPECT_EQ(call(roll_palette, {c.first, c.count, c.inc}), c.first);
        for (auto [pos, from] : c.moved) {
            SCOPED_TRACE(pos);
            EXPECT_EQ(entry(pos), from);
        }
    }
}

// The rotation is asked to show on the next frame even without a fade running.
TEST(RollPalette, ShowsOnTheNextFrame) {
    mini_game::IdleGame g;
    number_palette();
    g.frames(9);  // the start-up fade-in is over
    ASSERT_EQ(mem[fading], 0);
    ASSERT_EQ(dac[3 * 17], 17);
    call(roll_palette, {16, 8, 1});
    EXPECT_EQ(activar_paleta, 1);
    g.frames(1);
    EXPECT_EQ(dac[3 * 17], 16);
    EXPECT_EQ(activar_paleta, 0);
}

}  // namespace
