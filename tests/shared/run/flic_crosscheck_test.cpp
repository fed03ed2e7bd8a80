// The animation player against an independent decoder: the same files decoded by Pillow and
// played by a game with its frames dumped must give the same pixels and palette, frame by
// frame. The files are made by `zorgfx fli` from pictures drawn here, and built by hand so
// that every chunk type the player decodes is used.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flic_fixture.h"
#include "framedump.h"
#include "harness.h"
#include "inter.h"
#include "palette.h"
#include "run.h"
#include "tool_support.h"

using flic::Bytes;
using flic::chunk;
using flic::Data;
using flic::frame;

namespace {

struct Picture {
    Bytes idx;  // w x h palette indices
    Bytes pal;  // 768 bytes
};

// A Python that has Pillow; "" when none has.
std::string pillow_python() {
    for (const char* py : {"/usr/bin/python3", "python3"})
        if (zortest::run_shell(std::string(py) + " -c 'import PIL'").status == 0) return py;
    return "";
}

std::vector<Picture> decode_with_pillow(const std::string& py, const std::string& file, int w,
                                        int h) {
    const std::string out = file + ".pil";
    zortest::RunResult r = zortest::run_shell(
        py + " " ZOR_SOURCE_DIR "/tests/shared/run/flic_pillow.py '" + file + "' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    int pw = 0, ph = 0, n = 0;
    std::sscanf(r.out.c_str(), "%d %d %d", &pw, &ph, &n);
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    std::vector<Picture> frames;
    for (int k = 0; k < n; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "/%03d", k);
        frames.push_back(
            {zortest::read_bytes(out + name + ".idx"), zortest::read_bytes(out + name + ".pal")});
    }
    return frames;
}

// The top-left w x h pixels and the palette of one of our 8-bit frame files.
Picture read_dumped(const std::string& path, int w, int h) {
    const Bytes b = zortest::read_bytes(path);
    Picture p;
    if (b.size() < 1078) return p;
    const int bw = b[18] | b[19] << 8, bh = b[22] | b[23] << 8;
    const size_t stride = (size_t(bw) + 3) & ~size_t(3);
    for (int i = 0; i < 256; i++) {
        p.pal.push_back(b[54 + 4 * size_t(i) + 2]);
        p.pal.push_back(b[54 + 4 * size_t(i) + 1]);
        p.pal.push_back(b[54 + 4 * size_t(i)]);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p.idx.push_back(b[1078 + stride * size_t(bh - 1 - y) + size_t(x)]);
    return p;
}

// Plays "anim.flc" of the current folder in a game, one animation frame per game frame,
// and returns the dumped frames.
std::vector<Picture> play_dumped(int frames, int w, int h) {
    zortest::Game g("text a \"anim.flc\"\n"
                    "main:\n"
                    " call start_fli a, 0, 0\n"
                    " lasp\n"
                    "loop:\n"
                    " call frame_fli\n"
                    " lasp\n"
                    " lfrm 0\n"
                    " ljmp loop\n");
    // No start-up fade: the game's own palette output would replace the animation's.
    now_dacout_r = now_dacout_g = now_dacout_b = 0;
    dump_dir = ".";
    dump_count = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.frames(frames), frames);
    testing::internal::GetCapturedStdout();
    std::vector<Picture> out;
    for (int k = 0; k < frames; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%05d.bmp", k);
        out.push_back(read_dumped(name, w, h));
    }
    return out;
}

void cross_check(const std::string& py, int w, int h) {
    const std::vector<Picture> pil = decode_with_pillow(py, "anim.flc", w, h);
    ASSERT_FALSE(pil.empty());
    const std::vector<Picture> ours = play_dumped(int(pil.size()), w, h);
    for (size_t k = 0; k < pil.size(); k++) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        ASSERT_EQ(pil[k].idx.size(), size_t(w) * size_t(h));
        for (size_t i = 0; i < pil[k].idx.size(); i++)
            ASSERT_EQ(int(ours[k].idx[i]), int(pil[k].idx[i]))
                << "pixel " << i % size_t(w) << "," << i / size_t(w);
        EXPECT_EQ(ours[k].pal, pil[k].pal);
    }
}

// A palette of our own: colour c = (c, 255 - c, c * 7 mod 256).
Bytes test_palette() {
    Bytes p(768);
    for (int c = 0; c < 256; c++) {
        p[3 * size_t(c)] = uint8_t(c);
        p[3 * size_t(c) + 1] = uint8_t(255 - c);
        p[3 * size_t(c) + 2] = uint8_t(c * 7);
    }
    return p;
}

// Frame k of a small scene: a striped field, a box that moves, a noisy patch that changes
// every frame and frames that repeat.
Bytes scene(int w, int h, int k) {
    Bytes px(size_t(w) * size_t(h));
    const int t = k == 4 ? 3 : k;  // frame 4 repeats frame 3
    unsigned seed = 12345u + unsigned(t);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int v = (x / 4 + y / 3) % 7 == 0 ? 200 : (x + y) % 32;
            if (x >= 3 * t && x < 3 * t + 10 && y >= 2 * t && y < 2 * t + 8) v = 100 + t;
            if (x >= w - 12 && y >= h - 9) {
                seed = seed * 1103515245u + 12345u;
                v = int(seed >> 24);
            }
            if (x == w - 1 && y % 5 == t % 5) v = 255;  // the last column of odd rows
            px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(v);
        }
    return px;
}

TEST(FlicCrossCheck, ToolMadeFiles) {
    const std::string py = pillow_python();
    if (py.empty()) GTEST_SKIP() << "Pillow not installed";
    struct Case {
        const char* name;
        int w, h, frames;
        Bytes (*draw)(int w, int h, int k);
    } cases[] = {
        {"odd width, moving box, repeated frame", 61, 45, 8, scene},
        {"wide, one pixel far right changes", 320, 30, 4,
         [](int w, int h, int k) {
             Bytes px(size_t(w) * size_t(h), 3);
             px[size_t(10) * size_t(w) + 300] = uint8_t(40 + k);
             px[size_t(20) * size_t(w) + size_t(w - 2)] = uint8_t(k);
             return px;
         }},
        {"screen size, long runs and literals", 320, 200, 3,
         [](int w, int h, int k) {
             Bytes px(size_t(w) * size_t(h));
             for (size_t i = 0; i < px.size(); i++)
                 px[i] = uint8_t(i % size_t(w) < 200 ? (i / 700 + size_t(k)) % 256 : i * 13 % 251);
             return px;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        std::vector<std::string> args = {ZORGFX_BIN, "fli", "anim.flc"};
        for (int k = 0; k < c.frames; k++) {
            const std::string name = "f" + std::to_string(k) + ".bmp";
            const Bytes px = c.draw(c.w, c.h, k);
            ASSERT_TRUE(write_file(name, bmp_8bit_rgb(px.data(), c.w, c.h, test_palette().data())));
            args.push_back(name);
        }
        zortest::RunResult r = zortest::run_program(args);
        ASSERT_EQ(r.status, 0) << r.out;
        cross_check(py, c.w, c.h);
    }
}

// Files that use every chunk type the player decodes, with the kinds of packets each has.
TEST(FlicCrossCheck, HandBuiltFilesWithEveryChunkType) {
    const std::string py = pillow_python();
    if (py.empty()) GTEST_SKIP() << "Pillow not installed";
    Bytes pal64(768), pal256 = test_palette();
    // Pillow refuses a chunk that ends its frame less than 10 bytes after it starts; the
    // black chunks carry 4 bytes of padding for it.
    const Data black_data{0, 0, 0, 0};
    for (size_t i = 0; i < 768; i++)
        pal64[i] = uint8_t(i * 5 % 64);
    struct Case {
        const char* name;
        Bytes file;
        int w, h;
    } cases[] = {
        {"FLI: 64-level colour, byte run, byte deltas, black, copy, postage stamp",
         flic::fli(7, 5,
                   {frame({flic::full_palette(11, pal64),
                           chunk(15, Data{2, 3,  1,  -4, 2, 3, 4,  5,     // 1 1 1 2 3 4 5
                                          1, 7,  6,                       // 6 x 7
                                          3, -1, 9,  5,  8, 1, 10,        // 9 8 8 8 8 8 10
                                          1, -7, 1,  2,  3, 4, 5,  6, 7,  //
                                          2, 4,  11, 3,  12})}),
                    frame({chunk(12, Data{}.w16(1).w16(3).b({2, 1, 2, 20, 21, 1, -2, 22,  // row 1
                                                             0,                           // row 2
                                                             1, 5, -2, 23}))}),           // row 3
                    frame({chunk(18, Data{1, 2, 3, 4}), chunk(13, black_data)}),
                    frame({chunk(16,
                                 [] {
                                     Data d;
                                     for (int i = 0; i < 35; i++)
                                         d.push_back(uint8_t(i * 3));
                                     return d;
                                 }())}),
                    frame({chunk(12, Data{}.w16(4).w16(1).b({1, 0, 7, 1, 1, 1, 1, 1, 1, 1}))})}),
         7, 5},
        {"FLC: 256-level colour, byte run, word deltas with skips and the last pixel, black, copy",
         flic::flc(
             9, 6,
             {frame({flic::full_palette(4, pal256),
                     chunk(15, Data{1, 9, 50, 1, 9,  51, 1, 9, 52, 1, 9, 53,
                                    1, 9, 54, 2, -5, 1,  2, 3, 4,  5, 4, 6})}),
              frame(
                  {chunk(7, Data{}
                                .w16(3)
                                .w16(2)
                                .b({0, 2, 60, 61, 62, 63, 2, -1, 64, 65})  // row 0
                                .w16(0xFFFE)
                                .w16(0x8000 | 77)
                                .w16(1)
                                .b({6, 1, 66, 67})  // row 3
                                .w16(0)
                                .b({}))}),  // row 4: the count alone
              frame(
                  {chunk(18, Data{0, 0}),
                   chunk(7, Data{}.w16(1).w16(0xFFFB).w16(0x8000 | 78).w16(1).b({0, -4, 80, 81}))}),
              frame({chunk(13, black_data)}),
              frame({chunk(16,
                           [] {
                               Data d;
                               for (int i = 0; i < 54; i++)
                                   d.push_back(uint8_t(255 - i));
                               return d;
                           }())}),
              frame({chunk(7, Data{}.w16(1).w16(1).b({4, 0}))})}),  // a packet that moves only
         9, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        ASSERT_TRUE(zortest::write_file("anim.flc", flic::text(c.file)));
        cross_check(py, c.w, c.h);
    }
}

}  // namespace
