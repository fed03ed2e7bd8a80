// zorgfx fli: what an animation made from pictures holds (a whole first frame, deltas,
// palettes only when they change, empty frames for repeats), that the player shows every
// picture with its own palette, and the pictures it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framedump.h"
#include "palette.h"
#include "run.h"
#include "topflc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian 32-bit value. The top byte is widened to uint32_t before the shift,
// because an int holding 128 or more shifted left by 24 would overflow into the sign bit.
uint32_t rd32(const Bytes& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
// Little-endian 16-bit value, which is how the FLC header and chunk fields are stored.
int rd16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The chunk types of every frame of an FLC.
std::vector<std::vector<int>> chunk_types(const Bytes& f) {
    std::vector<std::vector<int>> frames;
    // Frames start after the 128-byte file header, whose frame count is at offset 6. A frame's
    // size is at its offset 0 and its chunk count at offset 6, and its chunks begin 16 bytes in.
    // Each chunk gives its size at 0 and its type at 4. The outer loop stops when a frame header
    // would run past the end of the file.
    size_t at = 128;
    for (int k = 0; k < rd16(f, 6) && at + 16 <= f.size(); k++) {
        std::vector<int> types;
        size_t c = at + 16;
        for (int n = 0; n < rd16(f, at + 6); n++) {
            types.push_back(rd16(f, c + 4));
            c += rd32(f, c);
        }
        frames.push_back(types);
        at += rd32(f, at);
    }
    return frames;
}

Bytes palette(int shift) {
    // Entry i is i * 7 + shift cut to a byte. For example, entry 40 of palette(0) is 280 - 256 =
    // 24.
    Bytes p(768);
    for (size_t i = 0; i < 768; i++)
        p[i] = uint8_t(i * 7 + size_t(shift));
    return p;
}

struct Pic {
    Bytes px, pal;
};

TEST(ZorgfxFli, FramesPalettesAndWhatThePlayerShows) {
    zortest::ScratchCwd dir;
    // With an odd width (21) every row is an odd number of bytes, and one changed pixel below sits
    // at the very end of such a row.
    const int w = 21, h = 9;
    std::vector<Pic> pics;
    Bytes a(w * h);
    for (size_t i = 0; i < a.size(); i++)
        a[i] = uint8_t(i % 13);
    Bytes b = a;
    b[5 * w + 20] = 99;  // the last pixel of an odd row
    b[2 * w + 3] = 98;
    Bytes pal2 = palette(0);
    pal2[3 * 5] = 1, pal2[3 * 7 + 2] = 2;  // colours 5 to 7 change
    // These five pictures give the four kinds of frame checked below. p1 repeats p0, p2 changes
    // only pixels, p3 changes only the palette, and p4 returns to a's pixels under pal2.
    pics = {{a, palette(0)}, {a, palette(0)}, {b, palette(0)}, {b, pal2}, {a, pal2}};
    std::vector<std::string> args = {ZORGFX_BIN, "fli", "out.flc"};
    for (size_t k = 0; k < pics.size(); k++) {
        const std::string name = "p" + std::to_string(k) + ".bmp";
        ASSERT_TRUE(write_file(name, bmp_8bit_rgb(pics[k].px.data(), w, h, pics[k].pal.data())));
        args.push_back(name);
    }
    zortest::RunResult r = zortest::run_program(args);
    ASSERT_EQ(r.status, 0) << r.out;
    const Bytes f = zortest::read_bytes("out.flc");
    ASSERT_GT(f.size(), 128u);
    // The header's first field must equal the real file size, so nothing may follow the last
    // frame.
    EXPECT_EQ(rd32(f, 0), f.size());
    EXPECT_EQ(rd16(f, 4), 0xAF12);
    // Offsets 6, 8 and 10 hold the frame count, the width and the height.
    EXPECT_EQ(rd16(f, 6), 5);
    EXPECT_EQ(rd16(f, 8), w);
    EXPECT_EQ(rd16(f, 10), h);
    const std::vector<std::vector<int>> types = chunk_types(f);
    ASSERT_EQ(types.size(), 5u);
    EXPECT_EQ(types[0].front(), 4);  // the whole palette, then the whole picture
    EXPECT_EQ(types[0].size(), 2u);
    EXPECT_TRUE(types[1].empty());               // a repeat
    EXPECT_EQ(types[2], (std::vector<int>{7}));  // a delta
    EXPECT_EQ(types[3], (std::vector<int>{4}));  // new colours only
    EXPECT_EQ(types[4], (std::vector<int>{7}));  // back to a

    // Our player shows every picture with its palette.
    Bytes target(w * h, 0);
    FILE* s = std::fopen("out.flc", "rb");
    // The player's printing is captured so it stays out of the test log. StartFLI gets the open
    // file and a target of exactly w * h bytes, and returns the frame count.
    testing::internal::CaptureStdout();
    ASSERT_EQ(StartFLI(s, "out.flc", target.data(), w, h, 0, 0), 5);
    for (size_t k = 0; k < pics.size(); k++) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        // Nextframe returns the 1-based number of the frame it has just drawn into target and
        // shown_palette, so each picture is compared right after its frame.
        EXPECT_EQ(Nextframe(), int(k + 1));
        EXPECT_EQ(target, pics[k].px);
        // pal2 must still be shown in the fifth frame, although the fourth is the only frame that
        // carries colour data.
        EXPECT_EQ(Bytes(shown_palette, shown_palette + 768), pics[k].pal);
    }
    EndFli();
    // Ends the capture begun before StartFLI. The captured text is not checked.
    testing::internal::GetCapturedStdout();
}

TEST(ZorgfxFli, Refused) {
    // Each case lists the picture sizes to write and a piece of the message that must appear. An
    // empty sizes list means no picture arguments at all.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;  // of the pictures given
        bool not_bmp;
        std::string says;
    } cases[] = {
        {"no pictures", {}, false, "usage: zorgfx fli"},
        {"sizes differ", {{4, 3}, {4, 3}, {5, 3}}, false, "p2.bmp is 5x3, the first frame 4x3"},
        {"not a picture", {{4, 3}}, true, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch directory for each case, so an out.flc left by an earlier case cannot
        // hide one written by this case.
        zortest::ScratchCwd dir;
        std::vector<std::string> args = {ZORGFX_BIN, "fli", "out.flc"};
        for (size_t k = 0; k < c.sizes.size(); k++) {
            const std::string name = "p" + std::to_string(k) + ".bmp";
            const auto [w, h] = c.sizes[k];
            const Bytes px(size_t(w) * size_t(h), 1);
            // With not_bmp set, every argument is a text file, so reading fails on the first one.
            ASSERT_TRUE(c.not_bmp
                            ? zortest::write_file(name, "not a picture")
                            : write_file(name, bmp_8bit_rgb(px.data(), w, h, palette(0).data())));
            args.push_back(name);
        }
        // The arguments are joined into one shell command, each wrapped in single quotes.
        const zortest::RunResult r = zortest::run_shell([&] {
            std::string cmd;
            for (const std::string& a : args)
                cmd += "'" + a + "' ";
            return cmd;
        }());
        // A refusal must exit with 1 and leave no out.flc behind, not even a partial one.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_FALSE(std::ifstream("out.flc").good());
    }
}

}  // namespace
