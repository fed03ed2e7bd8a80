// Screen regions: clip rectangles that games define and sprites are clipped to.
#pragma once

#include "inter.h"

struct t_region {
    int x0, y0, x1, y1;  // right and bottom exclusive
};
extern t_region region[max_region];

// Every region becomes the whole screen.
void reset_regions();
