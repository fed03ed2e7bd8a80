// Pixel-exact collision between a process and the processes of a type, or the mouse
// pointer: the caller's graphic is drawn into a mask with the sprite drawers, and every
// candidate is walked by the drawers' test variants, which stop at the first opaque pixel
// over the mask.
#pragma once

#include <cstdint>

#include "regions.h"

// The corner table: sp_size leaves the four screen corners of the graphic it transformed
// here, as x, y pairs, in the order of the graphic's top-left, top-right, bottom-right and
// bottom-left corners.
extern int32_t p[24];

// The caller's mask during one collision call: buffer_an x buffer_al bytes covering the
// caller's screen box, whose corners stand in clipx0..clipy1 meanwhile; null otherwise.
extern uint8_t* buffer;
extern int buffer_an, buffer_al;
extern int colisiona;  // set to 1 by a test that found an overlap

// The largest mask a call draws, in pixels. A caller whose graphic covers more (a huge
// scale) is reported as the out-of-memory error a failed allocation of the mask gives,
// instead of reaching for gigabytes.
constexpr int64_t max_mask_pixels = int64_t(8192) * 8192;

// Draws the caller's shown graphic into the mask; `box` is its screen box.
void put_collision(const shown_graphic& s, const screen_box& box);
// Runs a candidate's shown graphic over the mask; sets colisiona on an overlap.
void test_collision(const shown_graphic& s, const screen_box& box);
// The next colliding process from block `start` on, of `type` (0: the mouse pointer),
// seen through scroll plane `plane` (-1: the caller uses screen coordinates); 0 when none.
// `box` is the caller's box in screen coordinates.
int32_t comprobar_colisiones(int64_t start, int32_t type, int plane, const screen_box& box);
