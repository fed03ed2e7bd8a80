// Scroll planes: windows onto large graphics, one map or a foreground over a parallax
// background, each kept in a window buffer so that a frame costs one copy of the window.
//
// The frame cycle draws plane `snum` (iscroll[snum] and its record scroll[snum]); the
// window buffers' routines take the plane they act on.
#pragma once

#include <cstdint>

#include "planes.h"

// The run list of one foreground row of a two-map plane: inc[0] is the leading run of
// colour 0 (may be empty), inc[1] the following run of non-zero pixels, then alternating.
// Runs past index 31 are not stored; a row whose nt is above 31 is drawn pixel by pixel.
// Lengths are 32-bit so that a window wider than 32767 pixels cannot overflow a run.
struct tfast {
    int nt;  // index of the row's last run
    int32_t inc[32];
};
constexpr int max_runs = 32;

// The built-ins start_scroll, stop_scroll, refresh_scroll and _move_scroll are declared
// with the others in builtins.h.

// Stops plane n (0..9): frees its buffers, removes the processes no plane shows any more
// and zeroes the record's positions. Also used when a graphics file the plane draws from is
// unloaded.
void stop_scroll_plane(int n);
// Stops every scroll plane that is on (a change of screen mode).
void stop_all_scrolls();

// The camera step of plane snum: back = 0 moves the foreground only, 1 both maps.
void mover_scroll(int back);
// Draws the sprites of the processes that live in plane snum.
void pinta_sprites_scroll();

// Window buffers of scroll plane n (0..9). `plane` 0 is its foreground map, 1 its
// background map.
// Renders the map completely at map position (x, y).
void set_scroll(int n, int plane, int64_t x, int64_t y);
// Moves the map by (dx, dy), clamped at the edges of untiled maps; moves of up to half
// the window are done by writing only the entering columns and rows.
void move_scroll(int n, int plane, int64_t dx, int64_t dy);

// One-pixel shifts of a window buffer of plane `s` (base, position, block count by
// reference) whose map is `map` (map_an x map_al) with the window's top-left at (map_x,
// map_y) before the shift. They return the new position.
uint8_t* scroll_right(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block,
                      const uint8_t* map, int map_an, int map_al, int64_t map_x, int64_t map_y);
uint8_t* scroll_left(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                     int map_an, int map_al, int64_t map_x, int64_t map_y);
uint8_t* scroll_down(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                     int map_an, int map_al, int64_t map_x, int64_t map_y);
uint8_t* scroll_up(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                   int map_an, int map_al, int64_t map_x, int64_t map_y);

// Run lists of the foreground of two-map plane `s`.
void process_scan(_iscroll& s, int row);  // rebuilds the list of window row `row`
void process_scan_right(_iscroll& s);     // after a shift right: every row lost its first pixel
void process_scan_left(_iscroll& s);      // after a shift left: every row lost its last pixel
// Builds the run list of `an` pixels.
void build_runs(const uint8_t* row, int an, tfast& f);

// Start of window row r (0 <= r < al) in a window buffer.
inline uint8_t* window_row(const _iscroll& s, uint8_t* pos, int block, int r) {
    return pos + (int64_t(r) * s.an - (r >= block ? int64_t(s.an) * s.al : 0));
}
