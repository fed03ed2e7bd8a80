// Rotated and scaled sprites: the graphic's four corner pixels are turned into a target
// quadrilateral, which is filled row by row with the texture walked in 16.16 fixed point
// along its edges and across each row by the span routines.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "inter.h"
#include "sprites.h"

namespace {

constexpr double radian = 57295.77951;  // thousandths of a degree per radian

// Texture corners in the order 0 (0, 0), 1 (an - 1, 0), 2 (an - 1, al - 1), 3 (0, al - 1):
// whether each sits on the graphic's right (u) and bottom (v) side.
constexpr int corner_u[4] = {0, 1, 1, 0};
constexpr int corner_v[4] = {0, 0, 1, 1};

// Draws `count` pixels from dst, starting at texture (gx, gy) and stepping (sx, sy). The
// position is carried in 64 bits: after the last pixel of a graphic 32768 wide the final
// step goes past the 32-bit range.
template <bool G>
void scan_run(uint8_t* dst, int count, const uint8_t* pixels, int an, int64_t gx, int64_t gy,
              int sx, int sy) {
    const uint8_t* gh = ghost;
    for (int i = 0; i < count; i++, gx += sx, gy += sy) {
        const uint8_t c = pixels[(gx >> 16) + ptrdiff_t(gy >> 16) * an];
        if (c) dst[i] = G ? gh[c * 256 + dst[i]] : c;
    }
}

// One edge walk of the quadrilateral: the corner it left, the corner it heads for, and its
// position, texture position and per-row steps.
struct Chain {
    int dir;  // -1: left chain (corners backwards), +1: right chain
    int from, to;
    int64_t x, xs, gx, gxs, gy, gys;
};

}  // namespace

void sp_scan(uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
             int gy1) {
    scan_run<false>(dst, n + 1, pixels, an, gx0, gy0, (gx1 - gx0) / n, (gy1 - gy0) / n);
}

void sp_scang(uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
              int gy1) {
    scan_run<true>(dst, n + 1, pixels, an, gx0, gy0, (gx1 - gx0) / n, (gy1 - gy0) / n);
}

void sp_scanc(uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0, int gy0,
              int gx1, int gy1) {
    const int sx = (gx1 - gx0) / n, sy = (gy1 - gy0) / n;
    scan_run<false>(dst, m + 1, pixels, an, gx0 + o * sx, gy0 + o * sy, sx, sy);
}

void sp_scancg(uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0, int gy0,
               int gx1, int gy1) {
    const int sx = (gx1 - gx0) / n, sy = (gy1 - gy0) / n;
    scan_run<true>(dst, m + 1, pixels, an, gx0 + o * sx, gy0 + o * sy, sx, sy);
}

bool rotated_corners(int x, int y, int an, int al, int xg, int yg, int angle, int size, int flags,
                     int64_t X[4], int64_t Y[4]) {
    const float a = float(double(angle) / radian);
    const float s = float(double(size) / 100.0);
    const int cx[4] = {0, an - 1, an - 1, 0};
    const int cy[4] = {0, 0, al - 1, al - 1};
    for (int k = 0; k < 4; k++) {
        const int64_t dx = int64_t(cx[k]) - xg, dy = int64_t(cy[k]) - yg;
        const float d = s * float(std::sqrt(double(dx * dx + dy * dy)));
        const float ak = (dx == 0 && dy == 0) ? a : a + float(std::atan2(double(-dy), double(dx)));
        const float ox = float(std::cos(double(ak))) * d;
        const float oy = float(-std::sin(double(ak))) * d;
        // Offsets beyond the 16-bit target range are not drawn (nor converted: they may
        // not fit in an integer at all).
        if (!(std::fabs(ox) < 65536.0f && std::fabs(oy) < 65536.0f)) return false;
        X[k] = (flags & flag_hmirror) ? x - int64_t(ox) : x + int64_t(ox);
        Y[k] = (flags & flag_vmirror) ? y - int64_t(oy) : y + int64_t(oy);
    }
    return true;
}

namespace {

// Fills the quadrilateral of corners X, Y (the graphic's corners 0 to 3) row by row inside
// the clip window, handing every visible run to `span`(dst, n, m, o, gx0, gy0, gx1, gy1):
// the run's n + 1 columns before the cut, of which m + 1 from the o-th are visible. A span
// that returns true ends the walk (the collision tests stop at the first overlap); the walk
// then returns true.
template <class Span>
bool walk_quad(const draw_target& t, const int64_t X[4], const int64_t Y[4], int an, int al,
               int flags, Span span) {
    for (int k = 0; k < 4; k++)
        if (X[k] < -32768 || X[k] > 32767 || Y[k] < -32768 || Y[k] > 32767) return false;
    const int64_t ymin = *std::min_element(Y, Y + 4), ymax = *std::max_element(Y, Y + 4);

    const int64_t AN = int64_t(an) << 16, AL = int64_t(al) << 16;
    const int64_t W = AN - 1, H = AL - 1;
    const int64_t tex_x[4] = {0, W, W, 0};
    const int64_t tex_y[4] = {0, 0, H, H};

    // Sets the chain on the corner exactly, without steps (the last row).
    auto settle = [&](Chain& c, int k) {
        c.x = X[k] << 16, c.gx = tex_x[k], c.gy = tex_y[k];
        c.xs = c.gxs = c.gys = 0;
    };
    // Called when row h reaches the end of the chain's edge (and at the start): passes over
    // edges that end on this row, then enters the next one.
    auto enter = [&](Chain& c, int64_t h) {
        for (int guard = 0; guard < 4 && Y[c.to] <= h && h < ymax; guard++)
            c.from = c.to, c.to = (c.to + c.dir) & 3;
        if (Y[c.to] <= h) {
            settle(c, c.to);
            return;
        }
        const int64_t rows = Y[c.to] - h;
        c.x = X[c.from] << 16;
        c.xs = ((X[c.to] << 16) - (X[c.from] << 16)) / rows;
        if (c.xs < 0) c.x += 65535;
        c.gx = tex_x[c.from];
        c.gxs = (corner_u[c.to] - corner_u[c.from]) * (AN / rows);
        c.gy = tex_y[c.from];
        c.gys = (corner_v[c.to] - corner_v[c.from]) * (AL / rows);
    };

    int start = 0;
    while (Y[start] != ymin)
        start++;
    Chain left{-1, start, (start + 3) & 3, 0, 0, 0, 0, 0, 0};
    Chain right{+1, start, (start + 1) & 3, 0, 0, 0, 0, 0, 0};
    enter(left, ymin);
    enter(right, ymin);

    // One mirror reverses the quadrilateral's orientation: the chains swap sides.
    const bool swap = ((flags & flag_hmirror) != 0) != ((flags & flag_vmirror) != 0);
    for (int64_t h = ymin; h <= ymax; h++) {
        if (h > ymin) {
            if (Y[left.to] <= h) enter(left, h);
            if (Y[right.to] <= h) enter(right, h);
        }
        const Chain& l = swap ? right : left;
        const Chain& r = swap ? left : right;
        const int64_t xa = l.x >> 16, xb = r.x >> 16;
        if (h >= clipy0 && h < clipy1 && xa < clipx1 && xb >= clipx0 && xb > xa) {
            const int64_t first = std::max<int64_t>(xa, clipx0);
            const int64_t last = std::min<int64_t>(xb, clipx1 - 1);
            if (last >= first) {
                uint8_t* dst = t.buffer + h * t.an + first;
                const int n = int(xb - xa), m = int(last - first), o = int(first - xa);
                if (span(dst, n, m, o, int(l.gx), int(l.gy), int(r.gx), int(r.gy))) return true;
            }
        }
        left.x += left.xs, left.gx += left.gxs, left.gy += left.gys;
        right.x += right.xs, right.gx += right.gxs, right.gy += right.gys;
    }
    return false;
}

// The collision test of one run: as sp_scanc walks it, true at the first opaque sample
// over a non-zero target pixel.
bool test_scanc_run(const uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0,
                    int gy0, int gx1, int gy1) {
    const int sx = (gx1 - gx0) / n, sy = (gy1 - gy0) / n;
    int64_t gx = gx0 + int64_t(o) * sx, gy = gy0 + int64_t(o) * sy;
    for (int i = 0; i <= m; i++, gx += sx, gy += sy)
        if (dst[i] && pixels[(gx >> 16) + ptrdiff_t(gy >> 16) * an]) return true;
    return false;
}

}  // namespace

void sp_rotado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int xg, int yg,
               int angle, int size, int flags) {
    int64_t X[4], Y[4];
    if (!rotated_corners(x, y, an, al, xg, yg, angle, size, flags, X, Y)) {
        set_box(0, 0, -1, -1);
        return;
    }
    set_box(*std::min_element(X, X + 4), *std::min_element(Y, Y + 4), *std::max_element(X, X + 4),
            *std::max_element(Y, Y + 4));
    const bool ghosted = (flags & flag_ghost) != 0;
    walk_quad(t, X, Y, an, al, flags,
              [&](uint8_t* dst, int n, int m, int o, int gx0, int gy0, int gx1, int gy1) {
                  if (o == 0 && m == n)
                      (ghosted ? sp_scang : sp_scan)(dst, n, p, an, gx0, gy0, gx1, gy1);
                  else
                      (ghosted ? sp_scancg : sp_scanc)(dst, n, m, o, p, an, gx0, gy0, gx1, gy1);
                  return false;
              });
}

void sp_rotado_p(const draw_target& t, const uint8_t* p, int an, int al, int flags,
                 const int64_t X[4], const int64_t Y[4]) {
    walk_quad(t, X, Y, an, al, flags,
              [&](uint8_t* dst, int n, int m, int o, int gx0, int gy0, int gx1, int gy1) {
                  const int sx = (gx1 - gx0) / n, sy = (gy1 - gy0) / n;
                  scan_run<false>(dst, m + 1, p, an, gx0 + int64_t(o) * sx, gy0 + int64_t(o) * sy,
                                  sx, sy);
                  return false;
              });
}

bool test_rotado(const draw_target& t, const uint8_t* p, int an, int al, int flags,
                 const int64_t X[4], const int64_t Y[4]) {
    return walk_quad(t, X, Y, an, al, flags,
                     [&](uint8_t* dst, int n, int m, int o, int gx0, int gy0, int gx1, int gy1) {
                         return test_scanc_run(dst, n, m, o, p, an, gx0, gy0, gx1, gy1);
                     });
}

bool test_scan(const uint8_t* dst, int n, const uint8_t* pixels, int an, int gx0, int gy0, int gx1,
               int gy1) {
    return test_scanc_run(dst, n, n, 0, pixels, an, gx0, gy0, gx1, gy1);
}

bool test_scanc(const uint8_t* dst, int n, int m, int o, const uint8_t* pixels, int an, int gx0,
                int gy0, int gx1, int gy1) {
    return test_scanc_run(dst, n, m, o, pixels, an, gx0, gy0, gx1, gy1);
}
