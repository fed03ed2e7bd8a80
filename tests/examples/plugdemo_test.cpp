// The plug-in demo, run headless from its folder beside the example plug-in, as a player
// would see it: the frames it presents, read back from the dumped BMP files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run.h"

namespace {

// An 8-bit BMP as the frame dumps write it: palette and pixels (top row first).
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> palette;  // 256 x (r, g, b), 8-bit
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[size_t(y) * w + x]; }
    std::vector<uint8_t> rgb(int c) const {
        return {palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]};
    }
};

Frame read_frame(const std::string& path) {
    std::string b = zortest::read_file(path);
    Frame f;
    if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M') return f;
    auto u32 = [&](size_t o) {
        uint32_t v;
        std::memcpy(&v, &b[o], 4);
        return v;
    };
    const uint32_t offset = u32(10);
    f.w = int(u32(18));
    f.h = int(u32(22));
    for (int i = 0; i < 256; i++) {
        const size_t o = 54 + 4 * size_t(i);
        f.palette.push_back(uint8_t(b[o + 2]));
        f.palette.push_back(uint8_t(b[o + 1]));
        f.palette.push_back(uint8_t(b[o]));
    }
    const size_t row = (size_t(f.w) + 3) / 4 * 4;
    if (b.size() < offset + row * size_t(f.h)) return Frame{};
    f.pixels.resize(size_t(f.w) * f.h);
    for (int y = 0; y < f.h; y++)
        std::memcpy(&f.pixels[size_t(y) * f.w], &b[offset + (f.h - 1 - y) * row], f.w);
    return f;
}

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
