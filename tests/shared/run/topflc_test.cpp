// The animation player: what each chunk type leaves in the target picture and the window's
// palette, and the clipping of whatever a file says to the target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flic_fixture.h"
#include "palette.h"
#include "topflc.h"

using flic::Bytes;
using flic::chunk;
using flic::Data;
using flic::frame;

namespace {

// A file stream holding `bytes`, for the player to own.
FILE* stream_of(const Bytes& bytes) {
    // The player reads from the stream's current position, and the writes leave it at the end, so
    // the stream is rewound before the player gets it.
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Rows of a target as text, one hex digit per pixel.
std::vector<std::string> rows_of(const std::vector<uint8_t>& px, int w, int h) {
    std::vector<std::string> rows;
    // Only the low four bits of each pixel are shown, so values of 16 and above show those bits:
    // 200 shows as '8'. This is why every test pattern keeps its pixels below 16.
    for (int y = 0; y < h; y++) {
        std::string r;
        for (int x = 0; x < w; x++)
            r += "0123456789abcdef"[px[size_t(y) * size_t(w) + size_t(x)] & 15];
        rows.push_back(r);
    }
    return rows;
}

// Plays every frame of `file` into a w x h target filled with 9; returns the target and
// what the player printed.
struct Played {
    std::vector<std::string> rows;
    std::string out;
};
// The target starts as all 9s, so any pixel the player leaves alone reads '9' in the rows.
Played play(const Bytes& file, int w, int h) {
    std::vector<uint8_t> target(size_t(w) * size_t(h), 9);
    // Capture starts before StartFLI because the load lines ("Loaded t.flc", "Frames: 1") are
    // printed there, and the chunk-type test expects them at the start of the output.
    testing::internal::CaptureStdout();
    const int frames = StartFLI(stream_of(file), "t.flc", target.data(), w, h, 0, 0);
    // StartFLI's return value is taken as the frame count. Nextframe is called that many times,
    // and EndFli follows the last call.
    for (int k = 0; k < frames; k++)
        Nextframe();
    EndFli();
    return {rows_of(target, w, h), testing::internal::GetCapturedStdout()};
}

// Builds the expected rows: every row untouched ('9') except the listed ones, which are replaced
// whole.
std::vector<std::string> rows_with(int w, int h, std::vector<std::pair<int, std::string>> set) {
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '9'));
    for (auto& [y, r] : set)
        rows[size_t(y)] = r;
    return rows;
}

TEST(FlicChunks, WhatEachTypeDraws) {
    // Each case is one frame of `chunks` in an aw x ah animation, played into a tw x th target.
    // Where the sizes differ, the rows show what lands inside the target and what stays 9.
    struct Case {
        const char* name;
        int aw, ah;  // the animation's size
        int tw, th;  // the target's
        std::vector<Bytes> chunks;
        std::vector<std::string> rows;
    } cases[] = {
        {"byte run: runs, literals and an empty packet",
         6,
         4,
         6,
         4,
         {chunk(15, Data{1, 6,  1,                     // row 0: six 1s
                         2, -3, 1, 2, 3,  3, 4,        // row 1: 1 2 3, then three 4s
                         3, 2,  5, 0, -4, 6, 7, 8, 0,  // row 2: two 5s, nothing, 6 7 8 0
                         1, 6,  0})},                  // row 3: six 0s
         {"111111", "123444", "556780", "000000"}},
        {"byte delta: unchanged rows, then copies and runs after column skips",
         6,
         4,
         6,
         4,
         {chunk(12, Data{}.w16(2).w16(2).b({2, 1, 2, 1, 2, 1, -2, 3,  // row 2
                                            0}))},                    // row 3: no packets
         {"999999", "999999", "912933", "999999"}},
        {"byte delta: a run moves the column on past its pixels",
         6,
         1,
         6,
         1,
         {chunk(12, Data{}.w16(0).w16(1).b({2, 0, -2, 3, 1, 1, 5}))},  // two 3s, skip 1, a 5
         {"339599"}},
        {"byte delta whose first word is 40 leaves rows 0 to 39",
         4,
         44,
         4,
         44,
         {chunk(12, Data{}.w16(40).w16(1).b({1, 0, -4, 5}))},
         rows_with(4, 44, {{40, "5555"}})},
        {"word delta: a row skip, the last pixel of an odd row, pairs copied and repeated",
         5,
         4,
         5,
         4,
         {chunk(7, Data{}
                       .w16(2)
                       .w16(0xFFFF)
                       .w16(0x8007)
                       .w16(2)
                       .b({0, 1, 1, 2, 0, -1, 3, 4})  // row 1
                       .w16(1)
                       .b({2, -1, 5, 6}))},  // row 2
         {"99999", "12347", "99569", "99999"}},
        {"black covers the animation's area only",
         4,
         2,
         6,
         4,
         {chunk(13, {})},
         {"000099", "000099", "999999", "999999"}},
        {"copy: the pixels as they stand",
         3,
         2,
         6,
         4,
         {chunk(16, Data{1, 2, 3, 4, 5, 6})},
         {"123999", "456999", "999999", "999999"}},
        {"postage stamp and unknown chunks are stepped over",
         3,
         2,
         6,
         4,
         {chunk(18, Data{1, 2, 3, 4, 5}), chunk(5, Data{7, 7}), chunk(16, Data{1, 2, 3, 4, 5, 6})},
         {"123999", "456999", "999999", "999999"}},
        // Clipping: nothing outside the target, whatever the file says.
        {"an animation larger than the target shows its top-left part",
         8,
         5,
         6,
         4,
         {chunk(16,
                [] {
                    // Pixel i of the 8 x 5 picture is its column plus its row (i % 8 + i / 8). So
                    // row y of the 6 x 4 part that fits reads y to y+5: row 3 reads 345678, and
                    // the bottom row and two right columns never show.
                    Data d;
                    for (int i = 0; i < 40; i++)
                        d.push_back(uint8_t(i % 8 + i / 8));
                    return d;
                }())},
         {"012345", "123456", "234567", "345678"}},
        {"byte run rows wider and more than the target",
         8,
         5,
         6,
         4,
         {chunk(15, Data{1, 8, 1, 1, 8, 2, 1, 8, 3, 1, 8, 4, 1, 8, 5})},
         {"111111", "222222", "333333", "444444"}},
        {"byte delta past the last column and the last row",
         6,
         4,
         6,
         4,
         {chunk(12, Data{}.w16(3).w16(5).b({1, 4, 5, 1, 2, 3, 4, 5, 1, 0, -6, 7}))},
         {"999999", "999999", "999999", "999912"}},
        {"word delta runs past the right edge, then skips past the bottom",
         6,
         4,
         6,
         4,
         {chunk(7, Data{}.w16(2).w16(1).b({4, -3, 1, 2}).w16(0xC000).w16(1).b({0, -3, 5, 5}))},
         {"999912", "999999", "999999", "999999"}},
        {"word delta last pixel of an animation wider than the target",
         8,
         4,
         6,
         4,
         {chunk(7, Data{}.w16(1).w16(0x8007).w16(0))},
         {"999999", "999999", "999999", "999999"}},
        {"a chunk larger than its frame gives what is there",
         3,
         2,
         6,
         4,
         {chunk(16, Data{1, 2, 3, 4}, 1000)},
         {"123999", "499999", "999999", "999999"}},
        {"a packet count beyond the data ends the chunk",
         6,
         2,
         6,
         2,
         {chunk(15, Data{5, 3, 1})},
         {"111999", "999999"}},
        {"a chunk size below its header ends the frame",
         3,
         2,
         6,
         2,
         {chunk(16, Data{1, 2, 3, 4, 5, 6}, 2), chunk(13, {})},
         {"999999", "999999"}},
    };
    // SCOPED_TRACE adds the case name to any failure. Each case is wrapped in a one-frame file of
    // the case's animation size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played p = play(flic::flc(c.aw, c.ah, {frame(c.chunks)}), c.tw, c.th);
        EXPECT_EQ(p.rows, c.rows);
    }
}

TEST(FlicChunks, UnknownTypesAreNamedAndPostageStampsAreNot) {
    Played p = play(
        flic::flc(3, 2,
                  {frame({chunk(18, Data{1}), chunk(5, Data{2}), chunk(13, {}), chunk(19, {})})}),
        3, 2);
    // Types 18 and 13 print nothing, while 5 and 19 each print a line, in chunk order, after the
    // two load lines.
    EXPECT_EQ(p.out, "Loaded t.flc\nFrames: 1\n"
                     "Ieek an non implemented chunk type: 5\n"
                     "Ieek an non implemented chunk type: 19\n");
    // The black chunk comes after an unknown type and still fills the picture, so an unknown chunk
    // is stepped over without ending the frame.
    EXPECT_EQ(p.rows, (std::vector<std::string>{"000", "000"}));
}

// Colour chunks go to the window's palette (what dumped frames and screenshots carry), not
// to the game's palette.
TEST(FlicChunks, PaletteGoesToTheWindow) {
    // Each case is one colour chunk in a 2 x 2 animation. Its data bytes count up from 0, so the
    // n-th colour changed gets bytes 3n, 3n+1 and 3n+2, times the scale.
    struct Case {
        const char* name;
        int type;
        Data data;
        std::vector<int> set;  // colours changed, in order; colour c becomes (k, k+1, k+2) * scale
        int scale;
    } cases[] = {
        {"256 levels: (skip 10, 5 colours), (skip 3, 2 colours)",
         4,
         Data{}
             .w16(2)
             .b({10, 5})
             .bytes([] {
                 // The first packet's 15 bytes, 0 to 14, are the triples for colours 10 to 14. The
                 // second packet skips 3 from colour 15 and lands on 18.
                 Data d;
                 for (int k = 0; k < 15; k++)
                     d.push_back(uint8_t(k));
                 return d;
             }())
             .b({3, 2, 15, 16, 17, 18, 19, 20}),
         {10, 11, 12, 13, 14, 18, 19},
         1},
        {"64 levels are multiplied by 4",
         11,
         Data{}
             .w16(2)
             .b({10, 5})
             .bytes([] {
                 // These are the same bytes read as 64-level values, so the window gets each one
                 // times 4: colour 10 becomes (0, 4, 8).
                 Data d;
                 for (int k = 0; k < 15; k++)
                     d.push_back(uint8_t(k));
                 return d;
             }())
             .b({3, 2, 15, 16, 17, 18, 19, 20}),
         {10, 11, 12, 13, 14, 18, 19},
         4},
        {"colours past 255 are dropped",
         4,
         Data{}.w16(1).b({253, 5}).bytes([] {
             // Fifteen bytes for five colours from 253. Only the triples for 253, 254 and 255
             // land; the other two are dropped.
             Bytes d(15);
             for (int k = 0; k < 15; k++)
                 d[size_t(k)] = uint8_t(k);
             return d;
         }()),
         {253, 254, 255},
         1},
        {"only whole triples in the chunk",
         4,
         Data{}.w16(1).b({0, 4, 0, 1, 2, 3, 4, 5, 6, 7}),
         {0, 1},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both palettes are pre-filled with distinct bytes, so any entry the chunk changes stands
        // out. The check below also shows that the game's palette, paleta, is never written.
        std::memset(shown_palette, 200, sizeof shown_palette);
        std::memset(paleta, 7, sizeof paleta);
        play(flic::flc(2, 2, {frame({chunk(c.type, c.data)})}), 2, 2);
        // In the first case, colour 18 is the sixth colour changed, so k is 15 and it expects (15,
        // 16, 17). Colours not in the set keep 200.
        std::vector<uint8_t> want(768, 200);
        int k = 0;
        for (int colour : c.set) {
            for (int i = 0; i < 3; i++)
                want[3 * size_t(colour) + size_t(i)] = uint8_t((k + i) * c.scale);
            k += 3;
        }
        EXPECT_EQ(std::vector<uint8_t>(shown_palette, shown_palette + 768), want);
        EXPECT_EQ(std::vector<uint8_t>(paleta, paleta + 768), std::vector<uint8_t>(768, 7));
    }
}

}  // namespace
