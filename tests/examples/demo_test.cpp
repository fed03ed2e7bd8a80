// Gem Chase, the demo, played headless from its packed executable as a player would see
// it: the frames it presents, read back from the dumped BMP files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "bmp_frame.h"
#include "harness.h"
#include "run.h"

namespace {

using zortest::Frame;
using zortest::read_frame;

// The centre of the pixels of colour c, or (-1, -1) when there are none.
struct Centre {
    int x = -1, y = -1;
};
Centre centre_of(const Frame& f, uint8_t c) {
    int64_t sx = 0, sy = 0, n = 0;
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++)
            if (f.at(x, y) == c) sx += x, sy += y, n++;
    if (n == 0) return {};
    return {int(sx / n), int(sy / n)};
}
int distance(Centre a, Centre b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

std::string frame_path(const zortest::TempDir& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%05d.bmp", n);
    return dir.path() + name;
}

TEST(Examples, GemChasePlaysItselfAndFadesOut) {
    const std::string game = ZOR_BUILD_DIR "/examples/gemchase";
    ASSERT_TRUE(std::filesystem::exists(game));
    zortest::TempDir dir;
    zortest::RunResult r = zortest::run_program(
        {game, "--headless", "--fixed-clock", "--frames", "400", "--dump-frames", dir.path()},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    // 15 seconds of self-play (frame 273 starts at 1501 hundredths), then the fade-out at
    // 4 levels a frame (16 frames) before exit.
    int frames = 0;
    while (std::filesystem::exists(frame_path(dir, frames)))
        frames++;
    EXPECT_EQ(frames, 289);

    const Frame first = read_frame(frame_path(dir, 0));
    const Frame play = read_frame(frame_path(dir, 60));
    const Frame last = read_frame(frame_path(dir, frames - 1));
    ASSERT_EQ(play.w, 320);
    ASSERT_EQ(play.h, 200);
    // Faded in from black, out to black.
    EXPECT_EQ(first.brightness(), 0);
    EXPECT_GT(play.brightness(), 10000);
    EXPECT_LT(last.brightness(), play.brightness() / 8);
    // The sky fills the background; the ship (2), the gem (8) and the monsters' see-through
    // blends (colours of the cube from 144 on, not their own red 5) are on screen.
    EXPECT_GT(play.count(16) + play.count(40) + play.count(79), 0);
    EXPECT_GT(play.count(2), 10);
    EXPECT_GT(play.count(8), 5);
    EXPECT_EQ(play.count(5), 0);
    // The pointer sits at the centre with its tip on (160, 100); its grey (11) inside.
    EXPECT_EQ(play.at(160, 100), 1);
    EXPECT_EQ(play.at(161, 102), 11);
    // The title is written in the system font's ink at the top centre: the palette's
    // nearest white after the palette load.
    int ink = 0;
    for (int y = 2; y < 10; y++)
        for (int x = 130; x < 190; x++) {
            const uint8_t* rgb = &play.palette[3 * play.at(x, y)];
            ink += rgb[0] > 240 && rgb[1] > 240 && rgb[2] > 240;
        }
    EXPECT_GT(ink, 40);

    // What a player sees of the collisions. A pickup: the gem (8) right beside the ship
    // (2) in one frame jumps elsewhere in the next. A catch: the ship jumps back to the
    // middle of the screen from somewhere else.
    int pickups = 0, catches = 0;
    Frame before = read_frame(frame_path(dir, 30));
    for (int n = 31; n < 270; n++) {
        const Frame now = read_frame(frame_path(dir, n));
        const Centre gem0 = centre_of(before, 8), gem1 = centre_of(now, 8);
        const Centre ship0 = centre_of(before, 2), ship1 = centre_of(now, 2);
        if (gem0.x >= 0 && gem1.x >= 0 && distance(gem0, ship0) < 24 && distance(gem0, gem1) > 30)
            pickups++;
        if (ship0.x >= 0 && distance(ship0, ship1) > 20 && distance(ship1, {160, 100}) < 8)
            catches++;
        before = now;
    }
    EXPECT_GT(pickups, 0);
    EXPECT_GT(catches, 0);
    // The score was the best so far: it is saved for the next run.
    const std::string saved = zortest::read_file(dir.path() + "/gemchase.sav");
    ASSERT_EQ(saved.size(), 4u);
    int32_t best;
    std::memcpy(&best, saved.data(), 4);
    EXPECT_GT(best, 0);
    EXPECT_EQ(best % 5, 0);
}

// The best score lives in gemchase.sav between runs: a run that does not beat it leaves
// the file alone, a run that beats it writes the new score.
TEST(Examples, GemChaseKeepsTheBestScore) {
    const std::string game = ZOR_BUILD_DIR "/examples/gemchase";
    struct Case {
        const char* name;
        int32_t before;
        bool beaten;
    } cases[] = {
        {"a best score out of reach", 99999, false},
        {"a best score of 5", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::TempDir dir;
        std::string bytes(4, 0);
        std::memcpy(bytes.data(), &c.before, 4);
        ASSERT_TRUE(zortest::write_file(dir.path() + "/gemchase.sav", bytes));
        zortest::RunResult r = zortest::run_program(
            {game, "--headless", "--fixed-clock", "--frames", "400"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string after = zortest::read_file(dir.path() + "/gemchase.sav");
        ASSERT_EQ(after.size(), 4u);
        int32_t best;
        std::memcpy(&best, after.data(), 4);
        if (c.beaten) {
            EXPECT_GT(best, c.before);
        } else {
            EXPECT_EQ(best, c.before);
        }
    }
}

// The ship answers the cursor keys (scan codes 77 right, 75 left): the first key ends the
// self-playing mode, the ship moves 3 pixels a frame and faces the way it goes.
TEST(Examples, GemChaseShipFollowsTheCursorKeys) {
    zortest::ScratchCwd dir;  // the game loads its data from the current folder
    for (const char* f : {"demo.fpg", "chime.pcm", "hit.wav"})
        ASSERT_TRUE(zortest::write_file(
            f, zortest::read_file(std::string(ZOR_BUILD_DIR "/examples/demo/data/") + f)));
    ASSERT_TRUE(zortest::write_file("gemchase.sav", std::string(4, '\0')));  // best score 0
    zortest::Game game(zortest::read_file(ZOR_SOURCE_DIR "/examples/demo/demo.zasm"));
    auto press = [](Uint8 type, SDLKey sym) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.type = type;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    };
    ASSERT_EQ(game.frames(3), 3);
    EXPECT_EQ(game.global("attract"), 1);
    const int ship = game.global("player");
    ASSERT_NE(ship, 0);

    press(SDL_KEYDOWN, SDLK_RIGHT);
    game.frames(1);  // the key is read at the frame's start
    EXPECT_EQ(game.global("attract"), 0);
    int x = mem[ship + _X];
    game.frames(5);
    EXPECT_EQ(mem[ship + _X], x + 15);
    EXPECT_EQ(mem[ship + _Flags], 0);
    EXPECT_EQ(mem[ship + _Angle], 0);

    press(SDL_KEYUP, SDLK_RIGHT);
    press(SDL_KEYDOWN, SDLK_LEFT);
    game.frames(1);
    x = mem[ship + _X];
    game.frames(4);
    EXPECT_EQ(mem[ship + _X], x - 12);
    EXPECT_EQ(mem[ship + _Flags], 1);  // mirrored
}

}  // namespace
