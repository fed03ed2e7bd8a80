// The window surface, for the parts of the run-time layer that talk to SDL.
#pragma once

#include <SDL.h>

extern SDL_Surface* vga;  // null until the first mode is set

int IsFullScreen(SDL_Surface* surface);
int SDL_ToggleFS(SDL_Surface* surface);  // 1 when the requested mode was set
