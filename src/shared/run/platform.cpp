#include "platform.h"
#include "console.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

uint32_t (*ticks_source)() = nullptr;

namespace {
SDL_Joystick* zorjoy = nullptr;
bool slept = false;  // since the last frame shown
}  // namespace

void platform_init() {
#ifndef __EMSCRIPTEN__
    setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
#endif
    std::atexit(SDL_Quit);
    SDL_Init(0xFFFF);
    if (SDL_NumJoysticks() > 0) {
        zorjoy = SDL_JoystickOpen(0);
        if (zorjoy) {
            progress("NUmhats: %d\nNumButtons: %d", SDL_JoystickNumHats(zorjoy),
                     SDL_JoystickNumButtons(zorjoy));
            if (SDL_JoystickNumHats(zorjoy) == 0) {
                SDL_JoystickClose(zorjoy);
                zorjoy = nullptr;
            }
        }
    }
}

uint32_t platform_ticks() { return ticks_source ? ticks_source() : SDL_GetTicks(); }

void platform_sleep(int ms) {
    if (ms <= 0) return;
#ifdef __EMSCRIPTEN__
    emscripten_sleep(unsigned(ms));
#else
    SDL_Delay(uint32_t(ms));
#endif
    slept = true;
}

void platform_frame_shown() {
#ifdef __EMSCRIPTEN__
    if (!slept) emscripten_sleep(0);
#endif
    slept = false;
}
