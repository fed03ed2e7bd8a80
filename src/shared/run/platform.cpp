#include "platform.h"
#include "console.h"
#include "input.h"

#include <SDL.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <thread>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

uint32_t (*ticks_source)() = nullptr;

namespace {
SDL_Joystick* zorjoy = nullptr;

volatile sig_atomic_t stop_signal = 0;
bool terminal_saved = false;
termios terminal_state;
bool slept = false;  // since the last frame shown

// The clock's zero: the monotonic clock, not SDL's, so that a sleep can end at a given
// instant of it exactly rather than at a whole millisecond after it.
using steady = std::chrono::steady_clock;
steady::time_point clock_start = steady::now();

// Runs inside a signal handler: only what is safe there, then SDL_Quit (which puts the
// screen mode back, as the media library's own crash handler does) and _exit.
void stop_now(int sig) {
    static const char line[] = "\nzor32run: stopped (the game did not reach its next frame)\n";
    if (write(2, line, sizeof line - 1) < 0) {}
    if (terminal_saved) tcsetattr(0, TCSANOW, &terminal_state);
    SDL_Quit();
    _exit(128 + sig);
}

void on_stop_request(int sig) {
    if (stop_signal == 0) {
        stop_signal = sig;
        alarm(1);  // the deadline for the next frame boundary
        return;
    }
    stop_now(stop_signal);
}

void (*stuck_hook)() = nullptr;
bool stuck_asked = false;

// The game did not reach its frame in time: first the interpreter is asked to stop where it
// loops (the hook only sets a word, which is safe here) and name the place; if it has not
// done so within another second, the plain stop.
void on_deadline(int) {
    if (stuck_hook && !stuck_asked) {
        stuck_asked = true;
        stuck_hook();
        alarm(1);
        return;
    }
    stop_now(stop_signal);
}
}  // namespace

void platform_init() {
#ifndef __EMSCRIPTEN__
    setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
#endif
    std::atexit(SDL_Quit);
    clock_start = steady::now();
    // Every subsystem but SDL's timers, which none of this program uses: their thread would
    // wake every millisecond for as long as the program runs.
    SDL_Init(0xFFFF & ~uint32_t(SDL_INIT_TIMER));
    if (SDL_NumJoysticks() > 0) {
        zorjoy = SDL_JoystickOpen(0);
        if (zorjoy) {
            progress("NUmhats: %d\nNumButtons: %d", SDL_JoystickNumHats(zorjoy),
                     SDL_JoystickNumButtons(zorjoy));
            // Without the pad only a joystick with a hat stays open, and nothing reads it.
            if (!input_options.joystick && SDL_JoystickNumHats(zorjoy) == 0) {
                SDL_JoystickClose(zorjoy);
                zorjoy = nullptr;
            }
        }
    }
    if (zorjoy && input_options.joystick) {
        SDL_JoystickEventState(SDL_ENABLE);  // its changes come as events through the pump
        pad.present = true;
    }
}

uint32_t platform_ticks() {
    if (ticks_source) return ticks_source();
#ifdef __EMSCRIPTEN__
    return SDL_GetTicks();
#else
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - clock_start).count());
#endif
}

void platform_sleep_until(uint32_t tick) {
#ifndef __EMSCRIPTEN__
    if (!ticks_source) {
        if (int32_t(tick - platform_ticks()) <= 0) return;
        std::this_thread::sleep_until(clock_start + std::chrono::milliseconds(tick));
        slept = true;
        return;
    }
#endif
    for (uint32_t now = platform_ticks(); int32_t(tick - now) > 0; now = platform_ticks())
        platform_sleep(int(tick - now));
}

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

void platform_catch_stop_signals() {
    if (isatty(0) && tcgetattr(0, &terminal_state) == 0) terminal_saved = true;
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_stop_request;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sa.sa_handler = on_deadline;
    sigaction(SIGALRM, &sa, nullptr);
}

int platform_stop_signal() { return stop_signal; }

void platform_set_stuck_hook(void (*hook)()) { stuck_hook = hook; }

void platform_stop_clear() {
    alarm(0);
    stop_signal = 0;
    stuck_asked = false;
}

void platform_stop_deadline_off() { alarm(0); }
