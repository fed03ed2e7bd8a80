// Sprite drawing into an 8-bit buffer: unscaled, scaled, rotated, mirrored and
// transparent, clipped to a window. Colour 0 of a graphic never changes the target.
#pragma once

#include <cstdint>

// Sprite flags.
constexpr int flag_hmirror = 1;
constexpr int flag_vmirror = 2;
constexpr int flag_ghost = 4;  // write ghost[target * 256 + source] instead of the source

// Where the drawers write: an 8-bit buffer of an x al pixels in rows of `an` bytes (the
// frame buffer, the background, a graphic's pixels or a collision mask).
struct draw_target {
    uint8_t* buffer;
    int an, al;
};
draw_target screen_target();  // the frame buffer copia

extern int clipx0, clipx1, clipy0, clipy1;  // clip window; x1 and y1 exclusive
extern int x0s, y0s, x1s, y1s;              // box of the last graphic drawn, inclusive

// The replacement drawer a plug-in may export as "put_sprite".
using PutSpriteFn = void (*)(uint8_t* pixels, int x, int y, int an, int al, int xg, int yg,
                             int angle, int size, int flags);

void pinta_sprite();  // draws process ide into copia, then save_region
void save_region();   // the drawn box, clamped to the clip window, into _x0.._y1
// Draws graphic `graph` of file `file` into the target buffer (buffer_an x buffer_al)
// through region `reg` (outside 0..31: the whole buffer). The lookup's failures are the
// calling built-in's errors; a missing graphic only once the region is known not to be
// empty.
void put_sprite(int file, int graph, int x, int y, int angle, int size, int flags, int reg,
                uint8_t* buffer, int buffer_an, int buffer_al);

// The drawers, into target `t` through the clip window (which lies inside it).
// Unscaled, unrotated. sp_normal needs the whole rectangle inside the clip window;
// sp_cortado clips it.
void sp_normal(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int flags);
void sp_cortado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int flags);
// Scaled by size percent with the centre (xg, yg) on (x, y); clipped; sets x0s..y1s.
void sp_escalado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int xg, int yg,
                 int size, int flags);
// Rotated by angle (thousandths of a degree, counter-clockwise) and scaled; clipped; sets
// x0s..y1s.
void sp_rotado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int xg, int yg,
               int angle, int size, int flags);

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

// The target corners of a rotated and scaled graphic, in the order of its corners (0, 0),
// (an - 1, 0), (an - 1, al - 1), (0, al - 1), as sp_rotado places them. False when an
// offset from (x, y) leaves the 16-bit range (such a graphic is not drawn).
bool rotated_corners(int x, int y, int an, int al, int xg, int yg, int angle, int size, int flags,
                     int64_t X[4], int64_t Y[4]);
// Fills the quadrilateral of the given target corners as sp_rotado does, clipped to the clip
// window, copying every non-zero pixel (the ghost flag plays no part).
void sp_rotado_p(const draw_target& t, const uint8_t* p, int an, int al, int flags,
                 const int64_t X[4], const int64_t Y[4]);

// Collision tests: each walks the graphic's pixels exactly as its drawer would put them on
// target `t` (same placement, mirrors, clipping and steps; the ghost flag plays no
// part) and returns true at the first place where the graphic's pixel and the target pixel
// under it are both not 0.
bool test_normal(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int flags);
bool test_cortado(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int flags);
bool test_escalado(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int xg,
                   int yg, int size, int flags);
bool test_rotado(const draw_target& t, const uint8_t* p, int an, int al, int flags,
                 const int64_t X[4], const int64_t Y[4]);
bool test_scan(const uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
               int gy1);
bool test_scanc(const uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0,
                int gy0, int gx1, int gy1);
