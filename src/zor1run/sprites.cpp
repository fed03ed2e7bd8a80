// Sprite drawing. Graphics cannot be loaded yet, so nothing is drawn.
#include "sprites.h"

int x0s = 0, y0s = 0, x1s = -1, y1s = 0;

void pinta_sprite() {}
void put_sprite(int, int, int, int, int, int, int, int, uint8_t*, int, int) { x1s = -1; }
