/*
 * Holds the regions' clip rectangles and resets each one to the full screen.
 */
#include "regions.h"

t_region region[max_region] = {};

void reset_regions() {
    // In x0, x1, y0, y1 order, so columns 0..vga_an and rows 0..vga_al, ends exclusive.
    for (t_region& r : region)
        r = {0, vga_an, 0, vga_al};
}
