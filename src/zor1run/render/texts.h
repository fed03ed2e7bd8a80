// The text table (lines of text and live numbers registered by write and write_int) and
// the text drawing that shows them every frame.
#pragma once

#include <cstdint>

#include "inter.h"

struct t_texto {
    int tipo;            // 0 text, 1 value of a variable
    uint8_t* font;       // font image; null = free entry
    int x, y;            // anchor point
    int ptr;             // word index of the text or of the variable
    int centro;          // anchor code 0..8
    int region;          // not used
    int x0, y0, an, al;  // drawn box, written by text drawing; an = 0 when nothing drawn
};
extern t_texto texto[max_textos];

void pinta_textos();  // draws every registered text into copia, clipped to the screen

// Draws a zero-terminated string with the system font, top left at (x, y), into copia
// (offered to plug-ins).
void text_out(const char* s, int x, int y);

// Glyph copies into copia (colour 0 transparent). texn does not clip: the glyph must lie
// inside the screen. texc draws the part that lies inside the screen.
void texn(const uint8_t* p, int x, int y, int an, int al);
void texc(const uint8_t* p, int x, int y, int an, int al);
