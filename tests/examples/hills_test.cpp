// Hill Run, the second example, played headless from its packed executable: what a player
// sees in the dumped frames of its side-scrolling level and of its mode 7 drive.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_frame.h"
#include "harness.h"
#include "run.h"

namespace {

using zortest::Frame;
using zortest::read_frame;

// How far row y moved to the left from `a` to `b` (negative: to the right): the shift of
// -max..max that makes the most pixels of the row agree.
int row_shift(const Frame& a, const Frame& b, int y, int max) {
    int best = 0, best_match = -1;
    for (int s = -max; s <= max; s++) {
        int match = 0;
        for (int x = 0; x < a.w; x++)
            if (x + s >= 0 && x + s < a.w) match += b.at(x, y) == a.at(x + s, y);
        if (match > best_match) best = s, best_match = match;
    }
    return best;
}

// The first column of row y holding colour c, or -1.
int first_column(const Frame& f, int y, uint8_t c) {
    for (int x = 0; x < f.w; x++)
        if (f.at(x, y) == c) return x;
    return -1;
}

class HillRun : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string game = ZOR_BUILD_DIR "/examples/hillrun";
        ASSERT_TRUE(std::filesystem::exists(game));
        dir = new zortest::TempDir;
        result = zortest::run_program(
            {game, "--headless", "--fixed-clock", "--frames", "400", "--dump-frames", dir->path()});
        while (std::filesystem::exists(path(frames)))
            frames++;
    }
    static void TearDownTestSuite() { delete dir; }
    static std::string path(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.bmp", n);
        return dir->path() + name;
    }
    static Frame frame(int n) { return read_frame(path(n)); }

    static zortest::TempDir* dir;
    static zortest::RunResult result;
    static int frames;
};
zortest::TempDir* HillRun::dir = nullptr;
zortest::RunResult HillRun::result;
int HillRun::frames = 0;

// Colour ranges of the game's palette (see examples/hills/art/make_art.py).
constexpr int sky_lo = 16, far_hi = 79;       // sky, mountains and clouds of the far plane
constexpr int level_lo = 80, level_hi = 143;  // grass, leaves, earth and wood
constexpr int water_lo = 144, water_hi = 159;

TEST_F(HillRun, EndsOnItsOwnAfterBothStages) {
    EXPECT_EQ(result.status, 0) << result.out;
    // 7 seconds of level (frame 128 starts at 704 hundredths), the drive until 13 seconds,
    // then 16 frames of fade-out.
    EXPECT_EQ(frames, 253);
    const Frame play = frame(60), last = frame(frames - 1);
    ASSERT_EQ(play.w, 320);
    ASSERT_EQ(play.h, 200);
    EXPECT_LT(last.brightness(), play.brightness() / 8);
}

// The level scrolls with the runner: the ground moves 4 pixels a frame, the mountains far
// behind move half as fast, and the runner stays in the middle of the screen.
TEST_F(HillRun, LevelScrollsWithParallaxAroundTheRunner) {
    const Frame a = frame(60), b = frame(70);
    // The signposts (colour 136) stand 160 pixels apart in the level.
    const int xa = first_column(a, 160, 136), xb = first_column(b, 160, 136);
    ASSERT_GE(xa, 0);
    ASSERT_GE(xb, 0);
    EXPECT_EQ(((xa - xb) % 160 + 160) % 160, 40);
    EXPECT_EQ(row_shift(a, b, 150, 30), 20);  // mountains between the trees
    for (const Frame* f : {&a, &b}) {
        EXPECT_GT(f->count(150, 60, 170, 170, 2, 2), 30);  // the runner's red, centred
        EXPECT_EQ(f->count(0, 0, 140, 200, 2, 2), 0);
        EXPECT_GT(f->count(0, 100, 320, 168, sky_lo, far_hi), 10000);
        EXPECT_GT(f->count(0, 172, 320, 200, level_lo, level_hi), 8000);
    }
    // Slimes walk in the level: their purple appears on the ground in some frame.
    int slime = 0;
    for (int n = 20; n < 120; n += 5)
        slime += frame(n).count(0, 150, 320, 169, 8, 9);
    EXPECT_GT(slime, 100);
}

// The drive: a floor in perspective below the horizon (row 120), the far plane's sky
// above it, objects standing on the floor, and the view turning from frame to frame.
TEST_F(HillRun, DriveShowsAFloorInPerspective) {
    const Frame a = frame(180), b = frame(200);
    for (const Frame* f : {&a, &b}) {
        EXPECT_EQ(f->count(0, 20, 320, 110, sky_lo, far_hi), 320 * 90);
        EXPECT_GT(f->count(0, 121, 320, 200, level_lo, water_hi), 320 * 79 * 9 / 10);
    }
    int changed = 0;
    for (int y = 121; y < 200; y++)
        for (int x = 0; x < 320; x++)
            changed += a.at(x, y) != b.at(x, y);
    EXPECT_GT(changed, 320 * 79 / 4);
    // The sky turns with the driver.
    EXPECT_NE(row_shift(a, b, 105, 60), 0);
    // Water beyond the meadow, pines and slimes on it somewhere along the drive.
    int water = 0, things = 0;
    for (int n = 135; n < 235; n += 5) {
        const Frame f = frame(n);
        water += f.count(0, 121, 320, 200, water_lo, water_hi);
        things += f.count(0, 110, 320, 200, 8, 9);
    }
    EXPECT_GT(water, 1000);
    EXPECT_GT(things, 0);
}

}  // namespace
