// The media library's start-up and clock. Only src/shared/run/ includes SDL.
#pragma once

#include <cstdint>

// Starts SDL with every subsystem and opens a joystick that has a hat, printing what
// start-up prints about it.
void platform_init();
// Milliseconds since the media library started.
uint32_t platform_ticks();

// Sleeps about `ms` milliseconds.
void platform_sleep(int ms);

// A replacement clock for tests and for --fixed-clock (null = the media library's clock).
extern uint32_t (*ticks_source)();

// Stop requests from the terminal (SIGINT, SIGTERM). The first one asks for the orderly end
// at the next frame boundary (the main loop polls `platform_stop_signal`); if the game has
// not reached one within about a second, or on a second request, the screen mode and the
// terminal are restored and the program ends at once with status 128 + the signal's number.
void platform_catch_stop_signals();
// The signal of the first stop request, 0 if none came.
int platform_stop_signal();
// Called once the orderly end is over: a pending deadline no longer applies.
void platform_stop_deadline_off();
