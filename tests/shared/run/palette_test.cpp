// Fade steps of the active palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "palette.h"

namespace {

// Each case sets a start offset, a target and a speed, then calls set_paleta repeatedly; every
// call moves the offset one step of the speed's size towards the target without passing it. For
// example, 0 to 64 at 20 gives 20, 40, 60, then 64. The speed counts only by its low 16 bits, so
// INT32_MIN steps by 0.
TEST(Fade, StepsTowardsTheTargets) {
    struct Case {
        const char* name;
        int from, target, speed;
        std::vector<int> steps;  // offsets after each set_paleta
    } cases[] = {
        {"fade in from black at 8", 64, 0, 8, {56, 48, 40, 32, 24, 16, 8, 0, 0}},
        {"step 20 up to 64", 0, 64, 20, {20, 40, 60, 64, 64}},
        {"negative speed uses its size", 0, 64, -20, {20, 40, 60, 64}},
        {"speed taken as 16 bits", 0, 10, 65536 + 3, {3, 6, 9, 10}},
        {"negative speed taken as 16 bits", 0, 10, -(65536 + 4), {4, 8, 10}},
        {"most negative speed is a step of 0", 64, 0, INT32_MIN, {64, 64}},
        {"step 0 never arrives", 64, 0, 0, {64, 64, 64}},
        {"brighten to -64", 0, -64, 32, {-32, -64, -64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three channels start and aim alike, so each step checks the same value on red, green
        // and blue.
        now_dacout_r = now_dacout_g = now_dacout_b = c.from;
        dacout_r = dacout_g = dacout_b = c.target;
        dacout_speed = c.speed;
        for (int want : c.steps) {
            set_paleta();
            ASSERT_EQ(now_dacout_r, want);
            ASSERT_EQ(now_dacout_g, want);
            ASSERT_EQ(now_dacout_b, want);
        }
    }
}

// Each dac entry is the loaded value minus its channel's offset, kept within 0 to 63. Blue at -64
// gives at least 64 before clamping, so it always reads 63.
TEST(Fade, ActivePaletteIsClampedPerChannel) {
    for (int i = 0; i < 768; i++)
        paleta[i] = uint8_t(i % 64);
    // Red darkened by 10, green as loaded, blue brightened to white.
    now_dacout_r = dacout_r = 10;
    // Offsets equal their targets, so the call draws the palette without moving the fade.
    now_dacout_g = dacout_g = 0;
    now_dacout_b = dacout_b = -64;
    set_paleta();
    for (int n = 0; n < 256; n++) {
        ASSERT_EQ(dac[3 * n], std::max(0, paleta[3 * n] - 10));
        ASSERT_EQ(dac[3 * n + 1], paleta[3 * n + 1]);
        ASSERT_EQ(dac[3 * n + 2], 63);
    }
}

}  // namespace
