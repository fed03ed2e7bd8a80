// The plug-in demo, run headless from its folder beside the example plug-in, as a player
// would see it: the frames it presents, read back from the dumped BMP files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_frame.h"
#include "run.h"

namespace {

using zortest::Frame;
using zortest::read_frame;

TEST(Examples, PlugDemoShowsThePluginsBarsAndItsSweepingHook) {
    const std::string folder = ZOR_BUILD_DIR "/examples/plugin";
    ASSERT_TRUE(std::filesystem::exists(folder + "/fxdemo.so"));
    zortest::TempDir dir;
    zortest::RunResult r =
        zortest::run_program({ZOR32RUN_BIN, "--headless", "--no-splash", "--fixed-clock",
                              "--frames", "40", "--dump-frames", dir.path(), "plugdemo.zx"},
                             folder);
    ASSERT_EQ(r.status, 0) << r.out;
    auto frame = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.bmp", n);
        return read_frame(dir.path() + name);
    };
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/frame00040.bmp"));

    // After the fade-in: fx_ramp made colours 16 .. 23 a rainbow from red to violet, and
    // the plug-in made colours 1 and 255 white.
    const Frame shown = frame(20);
    ASSERT_EQ(shown.w, 320);
    ASSERT_EQ(shown.h, 200);
    const std::vector<uint8_t> white = {252, 252, 252};
    EXPECT_EQ(shown.rgb(1), white);
    EXPECT_EQ(shown.rgb(255), white);
    EXPECT_EQ(shown.rgb(16), (std::vector<uint8_t>{252, 0, 0}));
    EXPECT_EQ(shown.rgb(23), (std::vector<uint8_t>{252, 0, 252}));
    for (int c = 17; c < 23; c++)
        EXPECT_NE(shown.rgb(c), shown.rgb(c - 1)) << "colour " << c;

    // Every frame, down the right-hand side: eight bars of 25 rows that fx_bars painted,
    // the game's rule (colour 1) at row 25, the height fx_bars returned, and the hook's
    // line (colour 255) 5 rows further down in each frame. (The whole-background restore
    // the game asks for in its first frame applies from the second on.)
    for (int n : {1, 2, 20, 39}) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const Frame f = frame(n);
        ASSERT_EQ(f.pixels.size(), 320u * 200u);
        const int sweep = n * 5 % 200;
        for (int y = 0; y < 200; y++) {
            const int expected = y == sweep ? 255 : y == 25 ? 1 : 16 + y / 25;
            ASSERT_EQ(f.at(300, y), expected) << "row " << y;
        }
        // The hook's caption, in the system font's white ink, under its line.
        int ink = 0;
        for (int y = sweep + 3; y < sweep + 11 && y < 200; y++)
            for (int x = 4; x < 80; x++)
                ink += f.at(x, y) == 1;
        EXPECT_GT(ink, 30);
    }
}

}  // namespace

namespace {

// The film the demo plays at the top left over the bars: picture n % 16 in frame n, with
// the film's colours. (Frames whose hook line or caption crosses the film's rows are left
// out.)
TEST(Examples, PlugDemoPlaysItsFilm) {
    const std::string folder = ZOR_BUILD_DIR "/examples/plugin";
    ASSERT_TRUE(std::filesystem::exists(folder + "/film.flc"));
    std::vector<Frame> film;
    for (int k = 0; k < 16; k++) {
        char name[64];
        std::snprintf(name, sizeof name, "/examples/plugin/art/film%02d.bmp", k);
        film.push_back(read_frame(ZOR_SOURCE_DIR + std::string(name)));
        ASSERT_EQ(film.back().w, 96) << name;
    }
    const int w = film[0].w, h = film[0].h;
    zortest::TempDir dir;
    zortest::RunResult r =
        zortest::run_program({ZOR32RUN_BIN, "--headless", "--no-splash", "--fixed-clock",
                              "--frames", "40", "--dump-frames", dir.path(), "plugdemo.zx"},
                             folder);
    ASSERT_EQ(r.status, 0) << r.out;
    for (int n = 0; n < 40; n++) {
        const int sweep = n * 5 % 200;
        if (sweep < h + 1) continue;  // the hook drew over the film
        SCOPED_TRACE("frame " + std::to_string(n));
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.bmp", n);
        const Frame f = read_frame(dir.path() + name);
        ASSERT_EQ(f.w, 320);
        const Frame& want = film[size_t(n % 16)];
        int differ = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                differ += f.at(x, y) != want.at(x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(f.at(w, 0), 16);  // the bars go on right of the film
        EXPECT_EQ(f.palette, want.palette);
    }
}

}  // namespace
