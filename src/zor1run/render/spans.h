// The span table: for every screen line, at most two horizontal spans that changed in this
// frame. The frame cycle marks the rectangles it drew; the next frame's partial restore
// copies only those spans back from the background.
#pragma once

#include <cstdint>

constexpr int MAX_YRES = 2048;

struct t_scan {
    int16_t start0, len0, start1, len1;  // [start, start + len); len 0 = empty
};

extern t_scan scan[MAX_YRES];
extern int volcado_completo;  // the whole screen is marked

void init_volcado();                                 // empties the table
void volcado_parcial(int x, int y, int an, int al);  // marks a rectangle
void restore(uint8_t* dst, uint8_t* src);            // copies the marked spans src -> dst

// Merges the span [x, e) into one line's entry (exposed for the tests).
void merge_span(t_scan& s, int x, int e);
