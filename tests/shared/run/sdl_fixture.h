// A run-time set up far enough for the window and input layer, on SDL's dummy driver
// unless the environment names another (the Xvfb test).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host.h"
#include "input.h"
#include "inter.h"
#include "palette.h"
#include "startup.h"
#include "video.h"
#include "video_sdl.h"

namespace zortest {

struct Window : ::testing::Test {
    uint8_t frame[320 * 200] = {};
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        alloc_mem();
        mouse = reinterpret_cast<_mouse*>(&mem[mouse_addr]);
        vga_an = 320;
        vga_al = 200;
        copia = frame;
        options = RunOptions{};
        options.no_splash = true;
        kbdInit();
    }
    void TearDown() override {
        copia = nullptr;
        SDL_Quit();
    }
    static void push_key(Uint8 type, SDLKey sym, int mod = 0, Uint16 unicode = 0, Uint8 hw = 0) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.type = type;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = sym;
        ev.key.keysym.mod = SDLMod(mod);
        ev.key.keysym.unicode = unicode;
        ev.key.keysym.scancode = hw;
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
    static void push_motion(int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = Uint16(x);
        ev.motion.y = Uint16(y);
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
    static void push_button(Uint8 type, Uint8 button) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = button;
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
};

}  // namespace zortest
