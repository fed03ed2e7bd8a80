// Sprite drawing into an 8-bit buffer: unscaled, scaled, rotated, mirrored and
// transparent, clipped to a window. Colour 0 of a graphic never changes the target.
#pragma once

#include <cstdint>

// Sprite flags.
constexpr int flag_hmirror = 1;
constexpr int flag_vmirror = 2;
constexpr int flag_ghost = 4;  // write ghost[target * 256 + source] instead of the source

extern int clipx0, clipx1, clipy0, clipy1;  // clip window; x1 and y1 exclusive
extern int x0s, y0s, x1s, y1s;              // box of the last graphic drawn, inclusive

// The replacement drawer a plug-in may export as "put_sprite".
using PutSpriteFn = void (*)(uint8_t* pixels, int x, int y, int an, int al, int xg, int yg,
                             int angle, int size, int flags);

void pinta_sprite();  // draws process ide into copia, then save_region
void save_region();   // the drawn box, clamped to the clip window, into _x0.._y1
void put_sprite(int file, int graph, int x, int y, int angle, int size, int flags, int reg,
                uint8_t* buffer, int buffer_an, int buffer_al);

// Unscaled, unrotated. sp_normal needs the whole rectangle inside the clip window;
// sp_cortado clips it.
void sp_normal(uint8_t* p, int x, int y, int an, int al, int flags);
void sp_cortado(uint8_t* p, int x, int y, int an, int al, int flags);
// Scaled by size percent with the centre (xg, yg) on (x, y); clipped; sets x0s..y1s.
void sp_escalado(uint8_t* p, int x, int y, int an, int al, int xg, int yg, int size, int flags);
// Rotated by angle (thousandths of a degree, counter-clockwise) and scaled; clipped; sets
// x0s..y1s.
void sp_rotado(uint8_t* p, int x, int y, int an, int al, int xg, int yg, int angle, int size,
               int flags);

// Span routines of the rotated drawing: one target row from `dst`, sampling the texture
// from (gx0, gy0) to (gx1, gy1) in 16.16 fixed point over n steps. sp_scan and sp_scang draw
// n + 1 pixels; sp_scanc and sp_scancg skip o steps, then draw m + 1 pixels. The g variants
// write ghost[sample * 256 + target].
void sp_scan(uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
             int gy1);
void sp_scang(uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
              int gy1);
void sp_scanc(uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0, int gy0,
              int gx1, int gy1);
void sp_scancg(uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0, int gy0,
               int gx1, int gy1);

// Records a drawn box in x0s..y1s; a box that does not fit in int is recorded empty.
void set_box(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
