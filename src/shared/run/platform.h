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
