// Sprite drawing: the two entries (pinta_sprite for processes, put_sprite for explicit
// arguments), the routine choice, and the unscaled and scaled routines. Rotation lives in
// sprites_rotated.cpp.
#include "sprites.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "planes.h"
#include "regions.h"
#include "resources.h"
#include "zordll.h"

int clipx0 = 0, clipx1 = 0, clipy0 = 0, clipy1 = 0;
int x0s = 0, y0s = 0, x1s = -1, y1s = 0;

void set_box(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    auto fits = [](int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
    if (fits(x0) && fits(y0) && fits(x1) && fits(y1)) {
        x0s = int(x0), y0s = int(y0), x1s = int(x1), y1s = int(y1);
    } else {
        x0s = 0, y0s = 0, x1s = -1, y1s = -1;
    }
}

namespace {

// ---------------------------------------------------------------------------------------
// Unscaled drawing: one loop per combination of the three flags.
// ---------------------------------------------------------------------------------------

// Draws `cols` x `rows` pixels from target address `dst` (rows `stride` bytes apart), which
// shows pixel (i0, j0) of the graphic's unmirrored placement; the mirrors choose which
// source pixel lands there.
using BlitFn = void (*)(const uint8_t* p, int an, int al, uint8_t* dst, int stride, int cols,
                        int rows, int i0, int j0);

// The plain row: colour 0 keeps the target. Sixteen pixels at a time through the compiler's
// vector extension (GCC and clang): target = source | (target & (source == 0)).
inline void copy_row(uint8_t* dst, const uint8_t* src, int n) {
    using v16 = uint8_t __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        v16 s, d;
        std::memcpy(&s, src + i, sizeof s);
        std::memcpy(&d, dst + i, sizeof d);
        d = s | (d & v16(s == 0));
        std::memcpy(dst + i, &d, sizeof d);
    }
    for (; i < n; i++)
        if (src[i]) dst[i] = src[i];
}

template <bool H, bool V, bool G>
void blit(const uint8_t* p, int an, int al, uint8_t* dst, int stride, int cols, int rows, int i0,
          int j0) {
    const int sx = H ? an - 1 - i0 : i0;
    const int sy = V ? al - 1 - j0 : j0;
    const uint8_t* src = p + ptrdiff_t(sy) * an + sx;
    const ptrdiff_t src_step = V ? -ptrdiff_t(an) : ptrdiff_t(an);
    const ptrdiff_t dst_step = stride;
    const uint8_t* gh = ghost;
    for (int r = 0; r < rows; r++, src += src_step, dst += dst_step) {
        if constexpr (!H && !G) {
            copy_row(dst, src, cols);
            continue;
        }
        for (int i = 0; i < cols; i++) {
            const uint8_t c = H ? src[-i] : src[i];
            if constexpr (G) {
                if (c) dst[i] = gh[dst[i] * 256 + c];
            } else {
                if (c) dst[i] = c;
            }
        }
    }
}

// Indexed by flags & 7: bit 0 horizontal mirror, bit 1 vertical mirror, bit 2 ghost.
constexpr BlitFn blits[8] = {
    blit<false, false, false>, blit<true, false, false>, blit<false, true, false>,
    blit<true, true, false>,   blit<false, false, true>, blit<true, false, true>,
    blit<false, true, true>,   blit<true, true, true>,
};

// ---------------------------------------------------------------------------------------
// Scaled drawing: 8.8 fixed-point source steps, one loop with and one without ghost.
// ---------------------------------------------------------------------------------------

// Flag 4: every target pixel looks its source up in the table anyway, so the source is
// sampled where it is drawn.
void scale_loop_ghost(const uint8_t* p, int an, uint8_t* dst, int stride, int cols, int rows,
                      int fx0, int ixr, int fy0, int iyr) {
    const uint8_t* gh = ghost;
    int fy = fy0;
    for (int r = 0; r < rows; r++, fy += iyr, dst += stride) {
        const uint8_t* row = p + ptrdiff_t(an) * (fy >> 8);
        int fx = fx0;
        for (int i = 0; i < cols; i++, fx += ixr) {
            const uint8_t c = row[fx >> 8];
            if (c) dst[i] = gh[dst[i] * 256 + c];
        }
    }
}

// Opaque: the source columns of a row are found once per drawing, and a source row's scaled
// pixels once per run of target rows that show it (at 150 % every other source row is shown
// twice); each target row is then drawn from them as an unscaled row is, sixteen pixels at a
// time.
void scale_loop(const uint8_t* p, int an, uint8_t* dst, int stride, int cols, int rows, int fx0,
                int ixr, int fy0, int iyr) {
    static std::vector<int32_t> columns;
    static std::vector<uint8_t> scaled;
    if (columns.size() < size_t(cols)) columns.resize(size_t(cols)), scaled.resize(size_t(cols));
    int fx = fx0;
    for (int i = 0; i < cols; i++, fx += ixr)
        columns[size_t(i)] = fx >> 8;
    uint8_t* row_pixels = scaled.data();
    int fy = fy0, shown = -1;
    for (int r = 0; r < rows; r++, fy += iyr, dst += stride) {
        if ((fy >> 8) != shown) {
            shown = fy >> 8;
            const uint8_t* row = p + ptrdiff_t(an) * shown;
            for (int i = 0; i < cols; i++)
                row_pixels[i] = row[columns[size_t(i)]];
        }
        copy_row(dst, row_pixels, cols);
    }
}

// Unscaled placement: the left column and top row follow the centre and the mirrors.
void sp_unscaled(const draw_target& t, uint8_t* p, int64_t x, int64_t y, int an, int al, int xg,
                 int yg, int flags) {
    const int64_t X = x - ((flags & flag_hmirror) ? an - 1 - xg : xg);
    const int64_t Y = y - ((flags & flag_vmirror) ? al - 1 - yg : yg);
    if (X >= clipx0 && X + an <= clipx1 && Y >= clipy0 && Y + al <= clipy1)
        sp_normal(t, p, int(X), int(Y), an, al, flags);
    else if (X < clipx1 && Y < clipy1 && X + an > clipx0 && Y + al > clipy0)
        sp_cortado(t, p, int(X), int(Y), an, al, flags);
    set_box(X, Y, X + an - 1, Y + al - 1);
}

// The routine choice shared by both entries. Graphics without pixels draw nothing.
void draw_graphic(const draw_target& t, const grafico& gr, int x, int y, int angle, int size,
                  int flags, int xg, int yg) {
    if (gr.an < 1 || gr.al < 1) {
        set_box(0, 0, -1, -1);
        return;
    }
    if (angle != 0)
        sp_rotado(t, gr.pixels, x, y, gr.an, gr.al, xg, yg, angle, size, flags);
    else if (size == 100)
        sp_unscaled(t, gr.pixels, x, y, gr.an, gr.al, xg, yg, flags);
    else
        sp_escalado(t, gr.pixels, x, y, gr.an, gr.al, xg, yg, size, flags);
}

int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

draw_target screen_target() { return {copia, vga_an, vga_al}; }

void sp_normal(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int flags) {
    blits[flags & 7](p, an, al, t.buffer + ptrdiff_t(y) * t.an + x, t.an, an, al, 0, 0);
}

void sp_cortado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int flags) {
    const int64_t i0 = std::max<int64_t>(0, int64_t(clipx0) - x);
    const int64_t i1 = an - std::max<int64_t>(0, int64_t(x) + an - clipx1);
    const int64_t j0 = std::max<int64_t>(0, int64_t(clipy0) - y);
    const int64_t j1 = al - std::max<int64_t>(0, int64_t(y) + al - clipy1);
    if (i1 <= i0 || j1 <= j0) return;
    uint8_t* dst = t.buffer + (y + j0) * t.an + (x + i0);
    blits[flags & 7](p, an, al, dst, t.an, int(i1 - i0), int(j1 - j0), int(i0), int(j0));
}

namespace {

// Where a scaled graphic lands and which of its pixels the clip window lets through: the
// unclipped box, the first target pixel drawn, the visible columns and rows, and the source
// walk in 8.8 fixed point. `visible` is false when nothing is drawn.
struct ScaledRun {
    int64_t bx0, by0, bx1, by1;
    bool visible = false;
    int64_t left, top;  // first target pixel drawn
    int cols = 0, rows = 0;
    int fx = 0, dfx = 0, fy = 0, dfy = 0;
};

ScaledRun plan_scaled(int x, int y, int an, int al, int xg, int yg, int size, int flags) {
    ScaledRun r;
    const int64_t w = int64_t(an) * size / 100, h = int64_t(al) * size / 100;
    r.bx0 =
        x - ((flags & flag_hmirror) ? int64_t(an - xg - 1) * size / 100 : int64_t(xg) * size / 100);
    r.by0 =
        y - ((flags & flag_vmirror) ? int64_t(al - yg - 1) * size / 100 : int64_t(yg) * size / 100);
    r.bx1 = r.bx0 + w - 1, r.by1 = r.by0 + h - 1;
    const int64_t bx0 = r.bx0, by0 = r.by0, bx1 = r.bx1, by1 = r.by1;
    if (bx1 < bx0 || by1 < by0) return r;
    if (bx1 < clipx0 || by1 < clipy0 || bx0 >= clipx1 || by0 >= clipy1) return r;

    // Steps in 8.8 fixed point; the quotients are taken in single precision.
    const int ixr = int(float(an * 256) / float(bx1 - bx0 + 1));
    const int iyr = int(float(al * 256) / float(by1 - by0 + 1));

    const int64_t sx = std::max<int64_t>(0, clipx0 - bx0),
                  rx = std::max<int64_t>(0, bx1 - clipx1 + 1);
    const int64_t sy = std::max<int64_t>(0, clipy0 - by0),
                  ry = std::max<int64_t>(0, by1 - clipy1 + 1);
    const int64_t cols = w - sx - rx, rows = h - sy - ry;
    if (cols <= 0 || rows <= 0) return r;

    r.fx = int(ixr * sx), r.dfx = ixr;
    if (flags & flag_hmirror) r.fx = an * 256 - r.fx - 1, r.dfx = -ixr;
    r.fy = int(iyr * sy), r.dfy = iyr;
    if (flags & flag_vmirror) r.fy = al * 256 - r.fy - 1, r.dfy = -iyr;
    r.left = bx0 + sx, r.top = by0 + sy;
    r.cols = int(cols), r.rows = int(rows);
    r.visible = true;
    return r;
}

// The unscaled test: `cols` x `rows` target pixels from (X + i0, Y + j0), showing the
// source pixels the drawer's mirrors put there.
bool test_blit(const draw_target& t, const uint8_t* p, int an, int al, int X, int Y, int i0, int j0,
               int cols, int rows, int flags) {
    const bool hm = flags & flag_hmirror, vm = flags & flag_vmirror;
    for (int j = j0; j < j0 + rows; j++) {
        const uint8_t* dst = t.buffer + ptrdiff_t(Y + j) * t.an + X;
        const uint8_t* src = p + ptrdiff_t(vm ? al - 1 - j : j) * an;
        for (int i = i0; i < i0 + cols; i++)
            if (dst[i] && src[hm ? an - 1 - i : i]) return true;
    }
    return false;
}

}  // namespace

void sp_escalado(const draw_target& t, uint8_t* p, int x, int y, int an, int al, int xg, int yg,
                 int size, int flags) {
    const ScaledRun r = plan_scaled(x, y, an, al, xg, yg, size, flags);
    set_box(r.bx0, r.by0, r.bx1, r.by1);
    if (!r.visible) return;
    uint8_t* dst = t.buffer + r.top * t.an + r.left;
    if (flags & flag_ghost)
        scale_loop_ghost(p, an, dst, t.an, r.cols, r.rows, r.fx, r.dfx, r.fy, r.dfy);
    else
        scale_loop(p, an, dst, t.an, r.cols, r.rows, r.fx, r.dfx, r.fy, r.dfy);
}

bool test_normal(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int flags) {
    return test_blit(t, p, an, al, x, y, 0, 0, an, al, flags);
}

bool test_cortado(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int flags) {
    const int64_t i0 = std::max<int64_t>(0, int64_t(clipx0) - x);
    const int64_t i1 = an - std::max<int64_t>(0, int64_t(x) + an - clipx1);
    const int64_t j0 = std::max<int64_t>(0, int64_t(clipy0) - y);
    const int64_t j1 = al - std::max<int64_t>(0, int64_t(y) + al - clipy1);
    if (i1 <= i0 || j1 <= j0) return false;
    return test_blit(t, p, an, al, x, y, int(i0), int(j0), int(i1 - i0), int(j1 - j0), flags);
}

bool test_escalado(const draw_target& t, const uint8_t* p, int x, int y, int an, int al, int xg,
                   int yg, int size, int flags) {
    const ScaledRun r = plan_scaled(x, y, an, al, xg, yg, size, flags);
    if (!r.visible) return false;
    const uint8_t* dst = t.buffer + r.top * t.an + r.left;
    int fy = r.fy;
    for (int j = 0; j < r.rows; j++, fy += r.dfy, dst += t.an) {
        const uint8_t* row = p + ptrdiff_t(an) * (fy >> 8);
        int fx = r.fx;
        for (int i = 0; i < r.cols; i++, fx += r.dfx)
            if (dst[i] && row[fx >> 8]) return true;
    }
    return false;
}

void save_region() {
    if (mem[ide + _Ctype] != 0) return;
    // The right and bottom limits are the window's exclusive bounds, as the partial
    // restore expects them.
    x0s = std::max(x0s, clipx0);
    x1s = std::min(x1s, clipx1);
    y0s = std::max(y0s, clipy0);
    y1s = std::min(y1s, clipy1);
    if (x1s >= x0s && y1s >= y0s) {
        mem[ide + _x0] = x0s;
        mem[ide + _y0] = y0s;
        mem[ide + _x1] = x1s;
        mem[ide + _y1] = y1s;
    }
}

void pinta_sprite() {
    int32_t* p = &mem[ide];  // ide is a process block chosen by the frame cycle

    // A view table chooses the graphic by angle; the angle then never rotates it. The drawer
    // keeps its choice: the angle brought into one turn, the code and the mirror flag (bits
    // above 7 of _Flags cleared) are written back.
    const bool views = p[_XGraph] > 0;
    if (views) {
        int angle = p[_Angle] % 360000;
        if (angle < 0) angle += 360000;
        if (!take_view(p, angle, 360000)) return;
        p[_Angle] = angle;
    }

    // Anything invalid skips the sprite quietly.
    uint8_t* record;
    if (find_graphic(p[_File], p[_Graph], record)) return;
    const grafico gr = graphic_at(record);

    const int ctype = p[_Ctype];
    const bool in_scroll = ctype == 1 && snum >= 0 && snum < 10;
    if (in_scroll && iscroll[snum].on) {
        const _iscroll& s = iscroll[snum];
        clipx0 = s.x, clipx1 = s.x + s.an, clipy0 = s.y, clipy1 = s.y + s.al;
    } else if (p[_Region] < 0 || p[_Region] >= max_region) {
        clipx0 = 0, clipx1 = vga_an, clipy0 = 0, clipy1 = vga_al;
    } else {
        const t_region& r = region[p[_Region]];
        clipx0 = r.x0, clipx1 = r.x1, clipy0 = r.y0, clipy1 = r.y1;
    }
    // A region defined for a larger screen mode must not let a sprite write outside the
    // frame buffer: the window is kept inside the target.
    clipx0 = std::max(clipx0, 0), clipy0 = std::max(clipy0, 0);
    clipx1 = std::min(clipx1, vga_an), clipy1 = std::min(clipy1, vga_al);

    int64_t x = p[_X], y = p[_Y];
    if (p[_Resolution] > 0) x /= p[_Resolution], y /= p[_Resolution];
    if (in_scroll) {
        x += int64_t(iscroll[snum].x) - iscroll[snum].map1_x;
        y += int64_t(iscroll[snum].y) - iscroll[snum].map1_y;
    }

    int xg, yg;
    graphic_centre(gr, xg, yg);
    if (putsprite) {
        reinterpret_cast<PutSpriteFn>(putsprite)(gr.pixels, saturate(x), saturate(y), gr.an, gr.al,
                                                 xg, yg, p[_Angle], p[_Size], p[_Flags]);
        return;
    }
    draw_graphic(screen_target(), gr, saturate(x), saturate(y), views ? 0 : p[_Angle], p[_Size],
                 p[_Flags], xg, yg);
    save_region();
}

void put_sprite(int file, int graph, int x, int y, int angle, int size, int flags, int reg,
                uint8_t* buffer, int buffer_an, int buffer_al) {
    // The lookup's failures in its order, except that a missing graphic is reported only
    // once the region is known not to be empty.
    uint8_t* record;
    const int err = find_graphic(file, graph, record);
    if (err && err != err_no_graphic) e(err);
    if (reg < 0 || reg >= max_region) {
        clipx0 = 0, clipx1 = buffer_an, clipy0 = 0, clipy1 = buffer_al;
    } else {
        clipx0 = std::max(region[reg].x0, 0), clipx1 = std::min(region[reg].x1, buffer_an);
        clipy0 = std::max(region[reg].y0, 0), clipy1 = std::min(region[reg].y1, buffer_al);
        if (clipx0 >= buffer_an || clipx1 < 1 || clipy0 >= buffer_al || clipy1 < 1) return;
    }
    if (err) e(err);
    const grafico gr = graphic_at(record);
    int xg, yg;
    graphic_centre(gr, xg, yg);
    draw_graphic({buffer, buffer_an, buffer_al}, gr, x, y, angle, size, flags, xg, yg);
}
