// The key map: PC keyboard scan code for each SDL 1.2 key symbol.
#pragma once

#include <cstdint>

constexpr int sdl2key_size = 2048;
extern uint8_t sdl2key[sdl2key_size];  // 0 = no mapping

void fill_sdl2key();  // fills sdl2key from the key map table

// A key a setting names, as the game sees it: its scan code and the character its press
// gives (0 for keys without one).
struct NamedKey {
    int scan;
    int ascii;
};
// The key of a name such as "space", "enter", "esc", "control", "up", "a", "7" or "f1"
// (any case); {0, 0} for an unknown name.
NamedKey key_by_name(const char* name);
// The key of a scan code (its character when it has a name above, else 0).
NamedKey key_by_scan(int scan);
