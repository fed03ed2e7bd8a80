// Sprite drawing into an 8-bit buffer.
#pragma once

#include <cstdint>

extern int x0s, y0s, x1s, y1s;  // box drawn by the last sprite; x1s = -1 when none

void pinta_sprite();  // draws process ide into copia
void put_sprite(int file, int graph, int x, int y, int angle, int size, int flags, int reg,
                uint8_t* target, int an, int al);
