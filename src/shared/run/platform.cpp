#include "platform.h"
#include "console.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

uint32_t (*ticks_source)() = nullptr;

namespace {
SDL_Joystick* zorjoy = nullptr;
}

void platform_init() {
    setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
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
    if (ms > 0) SDL_Delay(uint32_t(ms));
}
