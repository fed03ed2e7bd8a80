// The window on SDL's dummy driver: presentation, scaling, the splash, the palette, the
// hot keys (screenshot, recording, full screen) and the frame dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framedump.h"
#include "sdl_fixture.h"
#include "splash.h"
#include "tool_support.h"

namespace {

using Video = zortest::Window;
namespace fs = std::filesystem;

TEST(FrameFile, EightBitBmpBytes) {
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};  // 3 x 2, top row first
    uint8_t pal[768] = {};
    pal[3] = 63;  // colour 1: red
    pal[7] = 10;  // colour 2: green 40
    std::vector<uint8_t> b = bmp_8bit(pixels, 3, 2, pal);
    ASSERT_EQ(b.size(), 1078u + 8);
    auto u32 = [&](size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
    };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), 1086u);
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(b[28], 8);
    // Palette entries are blue, green, red, 0.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54 + 4, b.begin() + 54 + 12),
              (std::vector<uint8_t>{0, 0, 252, 0, 0, 40, 0, 0}));
    // Rows bottom to top, padded to four bytes.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()),
              (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(Splash, PictureIsA320x200TrueColourBmp) {
    const std::vector<uint8_t>& bmp = madewithsplash();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 200);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    SDL_FreeSurface(s);
    SDL_Quit();
    if (!zortest::have_tool("convert")) return;
    zortest::ScratchCwd dir;
    write_file("splash.bmp", bmp);
    std::vector<uint8_t> rgb = zortest::decode_rgb("splash.bmp", 320, 200);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], 200);  // the frame's top-left pixel
}

TEST_F(Video, PresentsTheFrameScaledByPixelReplication) {
    options.scale = 2;
    svmode();
    ASSERT_EQ(vga->w, 640);
    ASSERT_EQ(vga->h, 400);
    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint8_t(i * 7);
    volcado(frame);
    const uint8_t* px = static_cast<const uint8_t*>(vga->pixels);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(px[y * vga->pitch + x], frame[(y / 2) * 320 + x / 2]) << x << "," << y;
}

TEST_F(Video, PaletteReachesTheWindowOnlyAfterTheSplash) {
    splash_on_dummy = true;
    options.no_splash = false;
    svmode();
    EXPECT_EQ(splashtime, 5000);
    for (int i = 0; i < 768; i++)
        dac[i] = uint8_t(i % 64);
    SDL_Color before = vga->format->palette->colors[5];
    set_dac();  // ignored while the splash shows
    EXPECT_EQ(vga->format->palette->colors[5].r, before.r);
    splashtime = 0;
    testing::internal::CaptureStdout();
    set_dac();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Failed to set palette"),
              std::string::npos);
    for (int n = 0; n < 256; n++) {
        const SDL_Color c = vga->format->palette->colors[n];
        ASSERT_EQ(c.r, dac[3 * n] * 4);
        ASSERT_EQ(c.g, dac[3 * n + 1] * 4);
        ASSERT_EQ(c.b, dac[3 * n + 2] * 4);
    }
    svmode();  // a later mode does not show the splash again
    EXPECT_EQ(splashtime, 0);
}

TEST_F(Video, ControlAltPWritesOneScreenshotPerPress) {
    zortest::ScratchCwd dir;
    svmode();
    for (int press = 0; press < 2; press++) {
        push_key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_p, KMOD_LCTRL | KMOD_LALT, 'p');
        tecla();
        push_key(SDL_KEYUP, SDLK_p, KMOD_LCTRL | KMOD_LALT);
        volcado(frame);  // writes, then waits for the release
        EXPECT_EQ(kbdFLAGS[25], 0);
        volcado(frame);  // held modifiers alone write nothing
    }
    EXPECT_TRUE(fs::exists("SNAP0000.PCX"));
    EXPECT_TRUE(fs::exists("SNAP0001.PCX"));
    EXPECT_FALSE(fs::exists("SNAP0002.PCX"));
}

TEST_F(Video, RecordingSavesFramesAtTheMeasuredRate) {
    struct Case {
        const char* name;
        int fps;
        std::vector<int> saved, not_saved;
    } cases[] = {
        {"24 fps: every second frame from 6", 24, {6, 8, 10}, {5, 7, 9}},
        {"36 fps: every third", 36, {6, 9}, {7, 8, 10}},
        {"below 12 fps: every frame from 6", 5, {6, 7, 8, 9, 10}, {5}},
    };
    svmode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        recording = 0;
        framecount = 0;
        mem[fps] = c.fps;
        push_key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_0, KMOD_LCTRL | KMOD_LALT, '0');
        tecla();
        for (int i = 0; i < 10; i++)
            volcado(frame);
        push_key(SDL_KEYDOWN, SDLK_9, KMOD_LCTRL | KMOD_LALT, '9');
        tecla();
        volcado(frame);  // Control+Alt+9 stops before this frame counts
        EXPECT_EQ(recording, 0);
        EXPECT_EQ(framecount, 10);
        char name[32];
        for (int n : c.saved) {
            std::snprintf(name, sizeof name, "out%05d.bmp", n);
            EXPECT_TRUE(fs::exists(name)) << name;
        }
        for (int n : c.not_saved) {
            std::snprintf(name, sizeof name, "out%05d.bmp", n);
            EXPECT_FALSE(fs::exists(name)) << name;
        }
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        mem[shift_status] = 0;
    }
}

TEST_F(Video, RecordingPastTheLimitQuits) {
    svmode();
    recording = 1;
    mem[fps] = 24;
    framecount = maxframes;
    volcado(frame);
    EXPECT_EQ(alt_x, 1);
}

TEST_F(Video, AltEnterTogglesFullScreenAndBack) {
    svmode();
    ASSERT_FALSE(IsFullScreen(vga));
    for (int want : {1, 0}) {
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 13);
        tecla();
        push_key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
        volcado(frame);
        EXPECT_EQ(fsmode, want);
        EXPECT_EQ(IsFullScreen(vga), want);
        ASSERT_NE(vga, nullptr);
    }
    fsmode = 1;  // wanted, but refused by nobody here: a mode change keeps it
    svmode();
    EXPECT_EQ(IsFullScreen(vga), 1);
    rvmode();  // the run-time never ends in full screen
    EXPECT_EQ(IsFullScreen(vga), 0);
    EXPECT_EQ(fsmode, 0);
}

TEST_F(Video, FullScreenOptionStartsInFullScreen) {
    options.fullscreen = true;
    svmode();
    EXPECT_EQ(fsmode, 1);
    EXPECT_EQ(IsFullScreen(vga), 1);
}

}  // namespace
