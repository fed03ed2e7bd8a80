// The key map: PC keyboard scan code for each SDL 1.2 key symbol.
#pragma once

#include <cstdint>

constexpr int sdl2key_size = 2048;
extern uint8_t sdl2key[sdl2key_size];  // 0 = no mapping

void fill_sdl2key();  // fills sdl2key from the key map table
