// Screen regions, and the region test and graphic info built-ins with the two steps they
// share with collision: the graphic a process shows, and the screen box it covers.
#pragma once

#include <cstdint>

#include "graphics.h"
#include "inter.h"

// Field order as plug-ins see it: x0, x1, y0, y1.
struct t_region {
    int x0, x1;  // first column, one past the last
    int y0, y1;  // first row, one past the last
};
extern t_region region[max_region];

// Every region becomes the whole screen.
void reset_regions();

// A process's graphic as it is shown: the record, its position (after _Resolution), pivot,
// angle (0 for a view), size and flags.
struct shown_graphic {
    grafico gr;
    int x = 0, y = 0;
    int xg = 0, yg = 0;
    int angle = 0, size = 100, flags = 0;
};

enum class choice {
    shown,    // `out` is filled
    nothing,  // a view table with a bad count: the process shows nothing
    failed,   // a bad file or graphic (reported as an error when asked to)
};

// Chooses the graphic of process `proc` (a checked block) through its view table, which
// sets or clears bit 0 of its _Flags. With `report`, a bad file or graphic is error 109,
// 110, 111 or 121; without, it only gives `failed`.
choice choose_graphic(int proc, bool report, shown_graphic& out);

// A screen box, corners inclusive.
struct screen_box {
    int64_t x0, y0, x1, y1;
};

// The box of a shown graphic, as the sprite drawers place it. False when the graphic cannot
// be placed (a rotation that leaves the 16-bit range, or a graphic without pixels). A
// rotated graphic's corners are left in `p`.
bool graphic_box(const shown_graphic& s, screen_box& box);

// Rotation with scaling: (x, y) the position, (an, al) the size; on return x, y hold the
// top-left and an, al the bottom-right corner of the box, and `p` the corners. False when a
// corner leaves the 16-bit range the rotated drawer works in (nothing changed then).
bool sp_size(int& x, int& y, int& an, int& al, int xg, int yg, int angle, int size, int flags);
// Scaling without rotation, in the same form; always succeeds.
void sp_size_scaled(int64_t& x, int64_t& y, int64_t& an, int64_t& al, int xg, int yg, int size,
                    int flags);

// Whether `t` names a process block: an identifier in the process area whose _Id word holds
// the identifier itself (dead blocks pass).
bool is_process_block(int32_t t);
