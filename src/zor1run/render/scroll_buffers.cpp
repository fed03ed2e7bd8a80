// Window buffers of the scroll planes: the full render, the one-pixel shifts and the run
// lists of a two-map plane's foreground.
//
// A window buffer is an x (al + 1) bytes. The first an x al bytes are a ring holding the
// window's rows; the last an bytes are the overflow row. `position` is the address of the
// window's top-left pixel; the first `block` rows start before the ring's end, the others
// wrap to its start, and only row block - 1 may run on into the overflow row. A shift right
// by one pixel therefore moves the position by one byte and writes one column; a shift down
// moves it by a row and writes one row.
//
// Safety: positions written by the game are any 32-bit values. They are clamped on untiled
// axes, and every map read is taken modulo the map's sides in 64 bits, so no position can
// make a read leave the map. Positions on tiled axes that leave the 32-bit range are
// reduced modulo the map size (the picture is the same).
#include <climits>
#include <cstring>

#include "inter.h"
#include "scroll.h"

namespace {

// The fields of one map of a plane.
struct Layer {
    uint8_t* base;
    uint8_t** pos;
    int* block;
    const uint8_t* map;
    int w, h;
    int* mx;
    int* my;
    bool tile_x, tile_y;
};

Layer layer(_iscroll& s, int plane) {
    if (plane == 0)
        return {s._sscr1,
                &s.sscr1,
                &s.block1,
                s.map1,
                s.map1_an,
                s.map1_al,
                &s.map1_x,
                &s.map1_y,
                (s.map_flags & 1) != 0,
                (s.map_flags & 2) != 0};
    return {s._sscr2,
            &s.sscr2,
            &s.block2,
            s.map2,
            s.map2_an,
            s.map2_al,
            &s.map2_x,
            &s.map2_y,
            (s.map_flags & 4) != 0,
            (s.map_flags & 8) != 0};
}

// v modulo n into 0..n - 1 (n > 0), for any v.
int wrap(int64_t v, int n) {
    int64_t r = v % n;
    return int(r < 0 ? r + n : r);
}

// A position on an untiled axis stays within 0..size - window.
int64_t limit(int64_t v, bool tiled, int window, int size) {
    if (tiled) return v;
    if (v + window >= size) v = int64_t(size) - window;
    if (v < 0) v = 0;
    return v;
}

// The position as stored: one that left the 32-bit range is reduced modulo the map size.
int store(int64_t v, int size) { return v < INT_MIN || v > INT_MAX ? wrap(v, size) : int(v); }

// Copies `an` pixels of the map row `src` (w wide) from column x (0..w - 1), wrapping.
void fill_row(uint8_t* dst, const uint8_t* src, int w, int x, int an) {
    while (an > 0) {
        const int n = an < w - x ? an : w - x;
        std::memcpy(dst, src + x, size_t(n));
        dst += n;
        an -= n;
        x = 0;
    }
}

bool has_runs(const _iscroll& s) { return s.on == 2 && s.fast; }

// A render or a move reports the position of its own map only. Writing the other map's
// words too would undo a position the program has just written for it: a program that
// moves both maps in one frame would see its background move lost whenever the foreground
// move needed a full render.
void write_record(int n, int plane) {
    const _iscroll& s = iscroll[n];
    _scroll& r = scroll[n];
    if (plane == 0)
        r.x0 = s.map1_x, r.y0 = s.map1_y;
    else
        r.x1 = s.map2_x, r.y1 = s.map2_y;
}

}  // namespace

void build_runs(const uint8_t* row, int an, tfast& f) {
    int nt = 0;
    bool opaque = false;
    f.inc[0] = 0;
    for (int c = 0; c < an; c++) {
        const bool o = row[c] != 0;
        if (o == opaque) {
            if (nt < max_runs) f.inc[nt]++;
        } else {
            opaque = o;
            if (++nt < max_runs) f.inc[nt] = 1;
        }
    }
    f.nt = nt;
}

void set_scroll(int n, int plane, int64_t x, int64_t y) {
    if (n < 0 || n > 9) return;
    _iscroll& s = iscroll[n];
    if (plane < 0 || plane >= s.on) return;
    Layer L = layer(s, plane);
    if (!L.base || !L.map || L.w <= 0 || L.h <= 0) return;
    *L.pos = L.base;
    *L.block = s.al;
    x = limit(x, L.tile_x, s.an, L.w);
    y = limit(y, L.tile_y, s.al, L.h);
    *L.mx = store(x, L.w);
    *L.my = store(y, L.h);
    const int xm = wrap(x, L.w);
    int ym = wrap(y, L.h);
    const bool runs = plane == 0 && has_runs(s);
    for (int r = 0; r < s.al; r++) {
        uint8_t* dst = L.base + int64_t(r) * s.an;
        fill_row(dst, L.map + int64_t(ym) * L.w, L.w, xm, s.an);
        if (runs) build_runs(dst, s.an, s.fast[r]);
        if (++ym == L.h) ym = 0;
    }
    if (runs) s.iscan = 0;
    write_record(n, plane);
}

namespace {

// The ring's part of a one-pixel shift right or left: the new position and block count,
// and the row that crosses the ring's end moved between the ring's start and the overflow
// row. The entering column is written by the caller.
uint8_t* ring_right(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block) {
    const int64_t ring = int64_t(s.an) * s.al;
    pos++;
    if (pos == base + ring) {
        std::memcpy(base, base + ring, size_t(s.an));
        pos = base;
        block = s.al;
    } else if ((pos - base) % s.an == 0) {
        std::memcpy(base, base + ring, size_t(s.an));
        block--;
    }
    return pos;
}
uint8_t* ring_left(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block) {
    const int64_t ring = int64_t(s.an) * s.al;
    if (pos == base) {
        std::memcpy(base + ring, base, size_t(s.an));
        block = 1;
        return base + ring - 1;
    }
    if ((pos - base) % s.an == 0) {
        std::memcpy(base + ring, base, size_t(s.an));
        block++;
    }
    return pos - 1;
}

}  // namespace

// The entering column is map column (map x + an) mod map width.
uint8_t* scroll_right(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block,
                      const uint8_t* map, int map_an, int map_al, int64_t map_x, int64_t map_y) {
    pos = ring_right(s, base, pos, block);
    const int col = wrap(map_x + s.an, map_an);
    int my = wrap(map_y, map_al);
    for (int r = 0; r < s.al; r++) {
        window_row(s, pos, block, r)[s.an - 1] = map[int64_t(my) * map_an + col];
        if (++my == map_al) my = 0;
    }
    return pos;
}

// The entering column is map column (map x - 1) mod map width.
uint8_t* scroll_left(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                     int map_an, int map_al, int64_t map_x, int64_t map_y) {
    pos = ring_left(s, base, pos, block);
    const int col = wrap(map_x - 1, map_an);
    int my = wrap(map_y, map_al);
    for (int r = 0; r < s.al; r++) {
        window_row(s, pos, block, r)[0] = map[int64_t(my) * map_an + col];
        if (++my == map_al) my = 0;
    }
    return pos;
}

// The entering row is map row (map y + al) mod map height.
uint8_t* scroll_down(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                     int map_an, int map_al, int64_t map_x, int64_t map_y) {
    const int64_t ring = int64_t(s.an) * s.al;
    pos += s.an;
    if (pos >= base + ring) {
        pos -= ring;
        block = s.al;
    } else {
        block--;
    }
    uint8_t* row = pos + int64_t(s.al - 1) * s.an;
    if (row >= base + ring) row -= ring;
    const int my = wrap(map_y + s.al, map_al);
    fill_row(row, map + int64_t(my) * map_an, map_an, wrap(map_x, map_an), s.an);
    return pos;
}

// The entering row is map row (map y - 1) mod map height.
uint8_t* scroll_up(const _iscroll& s, uint8_t* base, uint8_t* pos, int& block, const uint8_t* map,
                   int map_an, int map_al, int64_t map_x, int64_t map_y) {
    const int64_t ring = int64_t(s.an) * s.al;
    int64_t off = (pos - base) - s.an;  // an offset: no pointer before the buffer
    if (off < 0) {
        off += ring;
        block = 1;
    } else {
        block++;
    }
    pos = base + off;
    const int my = wrap(map_y - 1, map_al);
    fill_row(pos, map + int64_t(my) * map_an, map_an, wrap(map_x, map_an), s.an);
    return pos;
}

void process_scan(_iscroll& s, int row) {
    build_runs(window_row(s, s.sscr1, s.block1, row), s.an, s.fast[(s.iscan + row) % s.al]);
}

void process_scan_right(_iscroll& s) {
    for (int r = 0; r < s.al; r++) {
        tfast& f = s.fast[(s.iscan + r) % s.al];
        // The first pixel left the row.
        if (f.inc[0] > 0) {
            f.inc[0]--;
        } else {
            if (f.inc[1] > 0) f.inc[1]--;
            if (f.inc[1] == 0) {
                f.nt -= 2;
                std::memmove(&f.inc[0], &f.inc[2], sizeof(int32_t) * (max_runs - 2));
                if (f.nt == 30 || f.nt == 31) {  // it had more runs than are stored
                    process_scan(s, r);
                    continue;
                }
            }
        }
        // The new last pixel joins the last run or starts one.
        const bool opaque = window_row(s, s.sscr1, s.block1, r)[s.an - 1] != 0;
        if (opaque != ((f.nt & 1) != 0)) {
            if (++f.nt < max_runs) f.inc[f.nt] = 1;
        } else if (f.nt < max_runs) {
            f.inc[f.nt]++;
        }
    }
}

void process_scan_left(_iscroll& s) {
    for (int r = 0; r < s.al; r++) {
        tfast& f = s.fast[(s.iscan + r) % s.al];
        const uint8_t* px = window_row(s, s.sscr1, s.block1, r);
        // The last pixel left the row.
        if (f.nt < max_runs) {
            if (--f.inc[f.nt] == 0) f.nt--;
        } else if ((px[s.an - 1] != 0) != ((f.nt & 1) != 0)) {
            // The lengths are missing: the removed pixel was the whole last run.
            if (--f.nt == max_runs - 1) {
                process_scan(s, r);
                continue;
            }
        }
        // The new first pixel joins the first run or starts one. The stored front of the
        // list moves up even when the row has more runs than are stored, so that the
        // first lengths stay right for the shifts that later take pixels off the front.
        if (px[0] == 0) {
            f.inc[0]++;
        } else if (f.inc[0] > 0) {
            f.nt += 2;
            std::memmove(&f.inc[2], &f.inc[0], sizeof(int32_t) * (max_runs - 2));
            f.inc[0] = 0;
            f.inc[1] = 1;
        } else {
            f.inc[1]++;
        }
    }
}

void move_scroll(int n, int plane, int64_t dx, int64_t dy) {
    if (n < 0 || n > 9) return;
    _iscroll& s = iscroll[n];
    if (plane < 0 || plane >= s.on) return;
    Layer L = layer(s, plane);
    if (!L.base || !L.map || L.w <= 0 || L.h <= 0) return;
    const int64_t ox = *L.mx, oy = *L.my;
    // dx and dy come from 32-bit words: the sums cannot overflow 64 bits.
    const int64_t x = limit(ox + dx, L.tile_x, s.an, L.w);
    const int64_t y = limit(oy + dy, L.tile_y, s.al, L.h);
    const int64_t ix = x - ox, iy = y - oy;
    if (ix > s.an / 2 || -ix > s.an / 2 || iy > s.al / 2 || -iy > s.al / 2) {
        set_scroll(n, plane, x, y);
        return;
    }
    *L.mx = store(x, L.w);
    *L.my = store(y, L.h);
    const bool runs = plane == 0 && has_runs(s);
    if (!runs && ix != 0) {
        // Without run lists the entering columns are written after the ring has moved, as
        // one stretch per row: each map row is read once instead of once per pixel. Every
        // pixel a one-pixel shift would have written ends up among the last ix (or first
        // -ix) bytes of its row, which this stretch overwrites.
        const int n = int(ix > 0 ? ix : -ix);
        for (int i = 0; i < n; i++)
            *L.pos = ix > 0 ? ring_right(s, L.base, *L.pos, *L.block)
                            : ring_left(s, L.base, *L.pos, *L.block);
        const int col = wrap(ix > 0 ? ox + s.an : x, L.w);
        const int at = ix > 0 ? s.an - n : 0;
        int my = wrap(oy, L.h);
        for (int r = 0; r < s.al; r++) {
            fill_row(window_row(s, *L.pos, *L.block, r) + at, L.map + int64_t(my) * L.w, L.w, col,
                     n);
            if (++my == L.h) my = 0;
        }
    }
    for (int64_t i = 0; runs && i < ix; i++) {
        *L.pos = scroll_right(s, L.base, *L.pos, *L.block, L.map, L.w, L.h, ox + i, oy);
        if (runs) process_scan_right(s);
    }
    for (int64_t i = 0; runs && i < -ix; i++) {
        *L.pos = scroll_left(s, L.base, *L.pos, *L.block, L.map, L.w, L.h, ox - i, oy);
        if (runs) process_scan_left(s);
    }
    for (int64_t i = 0; i < iy; i++) {
        *L.pos = scroll_down(s, L.base, *L.pos, *L.block, L.map, L.w, L.h, x, oy + i);
        if (runs) {
            s.iscan = (s.iscan + 1) % s.al;
            process_scan(s, s.al - 1);
        }
    }
    for (int64_t i = 0; i < -iy; i++) {
        *L.pos = scroll_up(s, L.base, *L.pos, *L.block, L.map, L.w, L.h, x, oy - i);
        if (runs) {
            s.iscan = (s.iscan + s.al - 1) % s.al;
            process_scan(s, 0);
        }
    }
    write_record(n, plane);
}
