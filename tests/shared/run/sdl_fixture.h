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
        input_options = InputOptions{};
        pad_reset();
        reset_video();  // no full screen or layout left from an earlier test
        alt_x = 0;      // nor a quit request
        kbdInit();
    }
    void TearDown() override {
        copia = nullptr;
        input_options = InputOptions{};  // the pad as a run without a joystick finds it
        pad_reset();
        SDL_Quit();
        vga = nullptr;  // SDL_Quit freed the window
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
    static void push_joystick(Uint8 type, Uint8 index, int value, Uint8 which = 0) {
        SDL_Event ev{};
        ev.type = type;
        switch (type) {
        case SDL_JOYAXISMOTION: ev.jaxis = {type, which, index, Sint16(value)}; break;
        case SDL_JOYHATMOTION: ev.jhat = {type, which, index, Uint8(value)}; break;
        default: ev.jbutton = {type, which, index, Uint8(type == SDL_JOYBUTTONDOWN)}; break;
        }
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
