// The text table: lines of text and live numbers registered by write and write_int.
#pragma once

#include <cstdint>

#include "inter.h"

struct t_texto {
    int tipo;       // 0 text, 1 value of a variable
    uint8_t* font;  // font image; null = free entry
    int x, y;       // anchor point
    int ptr;        // word index of the text or of the variable
    int centro;     // anchor code 0..8
    int region;     // not used
    int x0, y0, an, al;  // drawn box, written by text drawing
};
extern t_texto texto[max_textos];

void pinta_textos();  // draws every registered text into copia
