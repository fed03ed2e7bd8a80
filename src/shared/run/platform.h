// The media library's start-up and clock. Only src/shared/run/ includes SDL.
#pragma once

#include <cstdint>

// Starts SDL with every subsystem and opens the first joystick, printing what start-up
// prints about it; it feeds the pad unless input_options.joystick is off, in which case
// only a joystick with a hat stays open (unread).
void platform_init();
// Milliseconds since the media library started.
uint32_t platform_ticks();

// Sleeps until the clock reads `tick` (at once when it does already): the sleep ends at
// that instant plus the system's wake-up latency, without reading the clock in a loop.
void platform_sleep_until(uint32_t tick);

// Sleeps about `ms` milliseconds. In a web browser the sleep hands control back to the
// page, which paints the canvas and delivers input meanwhile.
void platform_sleep(int ms);

// Called after each frame is shown. In a web browser a frame that did not sleep since the
// previous one gives the page a turn here, so that a game that runs flat out (or a
// fixed clock) cannot freeze the tab; elsewhere it does nothing.
void platform_frame_shown();

// A replacement clock for tests and for --fixed-clock (null = the media library's clock).
extern uint32_t (*ticks_source)();

// Stop requests from the terminal (SIGINT, SIGTERM). The first one asks for the orderly end
// at the next frame boundary (the main loop polls `platform_stop_signal`); if the game has
// not reached one within about a second, or on a second request, the screen mode and the
// terminal are restored and the program ends at once with status 128 + the signal's number.
void platform_catch_stop_signals();
// The signal of the first stop request, 0 if none came.
int platform_stop_signal();
// Called from the signal handler when the first deadline passes, before the plain stop: the
// interpreter's way to stop at its next jump and say where it loops. It may only set a word.
// The plain stop follows a second later if the program is still running.
void platform_set_stuck_hook(void (*hook)());
// Forgets a stop request and its deadline (the debugger goes on after one).
void platform_stop_clear();
// Called once the orderly end is over: a pending deadline no longer applies.
void platform_stop_deadline_off();
