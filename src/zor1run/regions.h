// Screen regions: clip rectangles that games define and sprites are clipped to.
#pragma once

#include "inter.h"

// Field order as plug-ins see it: x0, x1, y0, y1.
struct t_region {
    int x0, x1;  // first column, one past the last
    int y0, y1;  // first row, one past the last
};
extern t_region region[max_region];

// Every region becomes the whole screen.
void reset_regions();
