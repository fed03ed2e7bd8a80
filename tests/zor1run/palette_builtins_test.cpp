// Fades (targets and their steps over frames), fade_off's immediate black, and palette
// rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "harness.h"
#include "mini_game.h"
#include "palette.h"
#include "resources.h"

using mini_game::call;

namespace {

// Builtin numbers that call dispatches; only those used here are named.
enum Code { fade = 14, fade_on = 58, fade_off = 59, roll_palette = 68 };

// Entry x of a recognisable palette: (x mod 64, x / 64, 5).
void number_palette() {
    // Red and green together encode x, so after a rotation entry() can tell which original entry
    // sits at a position; blue stays 5 everywhere.
    for (int x = 0; x < 256; x++) {
        paleta[3 * x] = uint8_t(x % 64);
        paleta[3 * x + 1] = uint8_t(x / 64);
        paleta[3 * x + 2] = 5;
    }
}
int entry(int x) { return paleta[3 * x] + 64 * paleta[3 * x + 1]; }  // the x it came from

// Sets the shown levels as if a fade had finished at `level`.
void levels_at(int level) {
    // now_dacout_* are the shown levels and dacout_* the targets; making them equal leaves no fade
    // in progress, with 0 the normal palette and 64 black in these tests.
    now_dacout_r = now_dacout_g = now_dacout_b = level;
    dacout_r = dacout_g = dacout_b = level;
}

TEST(Fade, Targets) {
    // The targets follow 64 - 64 * p / 100 with p clamped to 0..200 and the division truncating:
    // 99 gives 64 - 6336 / 100 = 64 - 63 = 1, 150 gives -32, and 300 counts as 200, giving -64;
    // the speed is stored unchanged.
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
        // Cleared so the check sees only what fade sets: with all levels at 0, fading rises only
        // when some target is not 0.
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
    // From 64 to 0 at speed 8 takes eight frames, 64 - 8k after frame k; speed 20 from 0 stops at
    // 64 instead of going on to 80, and speed 64 reaches white in a single frame.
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
            // One frame moves the shown levels one step; the red level is recorded after each.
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
    // fade_off needs no frames: the shown levels jump to 64 at once, no fade is left running, and
    // all 768 bytes of dac are 0.
    call(fade_off, {});
    EXPECT_EQ(now_dacout_r, 64);
    EXPECT_EQ(now_dacout_g, 64);
    EXPECT_EQ(now_dacout_b, 64);
    EXPECT_EQ(mem[fading], 0);
    EXPECT_EQ(std::vector<uint8_t>(dac, dac + 768), std::vector<uint8_t>(768, 0));

    // fade_on aims back at level 0 at speed 8, so eight frames take 64 down to 0, and dac then
    // matches paleta byte for byte.
    call(fade_on, {});
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(mem[fading], 1);
    g.frames(8);
    EXPECT_EQ(now_dacout_r, 0);
    EXPECT_EQ(std::memcmp(dac, paleta, 768), 0);
}

TEST(RollPalette, RotatesARange) {
    // Positions outside the range keep their entry. Forward by 1 moves 16 to 17 and wraps 23 to
    // 16; from 250 with count 20 only 250..255 turn, leaving 0 alone; first -5 turns entries 5..7;
    // an increment of 17 over 8 entries moves like 1, and a count of -8 like 8.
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
        // activar_paleta is a global, so it is reset for every case.
        activar_paleta = 0;
        // The result is the first colour as passed, even when negative.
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
    // After nine frames fading has dropped, which the ASSERT confirms before the rotation is
    // tried.
    g.frames(9);  // the start-up fade-in is over
    ASSERT_EQ(mem[fading], 0);
    ASSERT_EQ(dac[3 * 17], 17);
    call(roll_palette, {16, 8, 1});
    EXPECT_EQ(activar_paleta, 1);
    g.frames(1);
    // Red of position 17 now shows entry 16, and the request is cleared once taken.
    EXPECT_EQ(dac[3 * 17], 16);
    EXPECT_EQ(activar_paleta, 0);
}

}  // namespace

namespace {

enum { convert_palette = 72 };

// The table must start after the header (word 36 on) and end below the last word.
TEST(ConvertPalette, TableOutsideMemory) {
    // 35 falls in the header, 0 and -256 lie before memory, imem_max - 256 reaches the last word,
    // and INT32_MAX is far beyond; each ends the game with error 136.
    for (int32_t table : {35, 0, -256, imem_max - 256, INT32_MAX}) {
        SCOPED_TRACE(table);
        mini_game::IdleGame g;
        auto r = zortest::capture_end([&] { call(convert_palette, {1, 1, table}); });
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.output, mini_game::report(136, "convert_palette"));
    }
}

// A 4 x 3 graphic with one control point, pixels 0 .. 11, entered as graphic 7 of file 1.
struct Graphic {
    // 64 header bytes, 4 for the one control point, then the 12 pixels at byte 68; width, height
    // and point count are the three words from byte 52 (word 13).
    std::vector<uint8_t> record = std::vector<uint8_t>(64 + 4 + 12, 0);
    std::vector<uint8_t*> table = std::vector<uint8_t*>(1000, nullptr);
    Graphic(int an = 4, int al = 3) {
        const int32_t words[3] = {an, al, 1};
        std::memcpy(&record[13 * 4], words, sizeof words);
        for (int k = 0; k < 12; k++)
            record[68 + size_t(k)] = uint8_t(k);
        // Graphic 7 of file 1 resolves through this table into record, so both vectors must
        // outlive any call that reaches them.
        table[7] = record.data();
        g[1].grf = table.data();
    }
    std::vector<int> pixels() const { return {record.begin() + 68, record.end()}; }
};

TEST(ConvertPalette, MapsEveryPixelThroughTheTable) {
    // Each pixel p becomes the low byte of table word p: 0x100 + 2 * p + 1 leaves 2 * p + 1, so
    // pixel 5 becomes 11; a width of 0 leaves all 12 bytes as they were.
    struct Case {
        const char* name;
        int32_t (*map)(int);
        int an, al;
        std::vector<int> want;
    } cases[] = {
        {"low byte of each word",
         [](int p) { return 0x100 + 2 * p + 1; },
         4,
         3,
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}},
        {"all to 0 blanks it", [](int) { return 0; }, 4, 3, std::vector<int>(12, 0)},
        {"empty graphic unchanged",
         [](int) { return 99; },
         0,
         3,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame gm;
        Graphic gr(c.an, c.al);
        const int table = gm.sym("buf");
        for (int p = 0; p < 256; p++)
            mem[table + p] = c.map(p);
        EXPECT_EQ(call(convert_palette, {1, 7, table}), 1);
        EXPECT_EQ(gr.pixels(), c.want);
    }
}

TEST(ConvertPalette, LookupErrorsInOrder) {
    // File is checked before graphic (file -1 with graphic 0 gives 109), number ranges before
    // loading, and a missing graphic entry last.
    struct Case {
        const char* name;
        int32_t file, graph;
        int error;
    } cases[] = {
        {"file 64", 64, 7, 109},        {"file -1", -1, 0, 109},
        {"graph 0", 1, 0, 110},         {"graph 1000", 1, 1000, 110},
        {"file not loaded", 2, 7, 111}, {"no such graphic", 1, 8, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame gm;
        Graphic gr;
        auto r = zortest::capture_end([&] {
            call(convert_palette, {c.file, c.graph, gm.sym("buf")});
        });
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.output, mini_game::report(c.error, "convert_palette"));
    }
}

}  // namespace
