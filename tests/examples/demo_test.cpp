// Gem Chase, the demo, played headless from its packed executable as a player would see
// it: the frames it presents, read back from the dumped BMP files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "harness.h"
#include "run.h"

namespace {

// An 8-bit BMP as our frame dumps write it: palette and pixels (top row first).
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> palette;  // 256 x (r, g, b), 8-bit
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[size_t(y) * w + x]; }
    int count(uint8_t c) const {
        int n = 0;
        for (uint8_t p : pixels)
            n += p == c;
        return n;
    }
    int brightness() const {  // sum of the palette's components
        int s = 0;
        for (uint8_t v : palette)
            s += v;
        return s;
    }
};

Frame read_frame(const std::string& path) {
    std::string b = zortest::read_file(path);
    Frame f;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return f;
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
    f.pixels.resize(size_t(f.w) * f.h);
    for (int y = 0; y < f.h; y++)
        std::memcpy(&f.pixels[size_t(y) * f.w], &b[offset + (f.h - 1 - y) * row], f.w);
    return f;
}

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
        {game, "--headless", "--fixed-clock", "--frames", "400", "--dump-frames", dir.path()});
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
}

// The ship answers the cursor keys (scan codes 77 right, 75 left): the first key ends the
// self-playing mode, the ship moves 3 pixels a frame and faces the way it goes.
TEST(Examples, GemChaseShipFollowsTheCursorKeys) {
    zortest::ScratchCwd dir;  // the game loads its data from the current folder
    for (const char* f : {"demo.fpg", "chime.pcm", "hit.wav"})
        ASSERT_TRUE(zortest::write_file(
            f, zortest::read_file(std::string(ZOR_BUILD_DIR "/examples/demo/data/") + f)));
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
