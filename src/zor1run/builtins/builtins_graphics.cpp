// The graphics built-ins: regions, drawing into the background and into graphics, single
// pixels and control points. Drawing itself is sprite drawing's (sprites.cpp), the graphic
// lookup the resources' (graphics.cpp); the built-ins report the lookup's failures.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "regions.h"
#include "resources.h"
#include "spans.h"
#include "sprites.h"

uint8_t* graphic_arg(int file, int graph) {
    uint8_t* record;
    if (const int err = find_graphic(file, graph, record)) e(err);
    return record;
}

namespace {

// Products and sums on 32-bit words wrap as the game's arithmetic does.
int32_t wrap(int64_t v) { return int32_t(v); }
int saturate(double v) {
    if (!(v > double(INT_MIN))) return INT_MIN;  // NaN too
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(v);
}

}  // namespace

void define_region(int32_t* a) {
    // In 64 bits: the sums of outside values must not overflow before the checks.
    int64_t n = a[0], x = a[1], y = a[2], w = a[3], h = a[4];
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > vga_an) w = vga_an - x;
    if (y + h > vga_al) h = vga_al - y;
    if (w < 0 || h < 0) e(120);
    if (n < 0 || n >= max_region) {
        a[0] = 0;
        e(108);
    }
    region[n] = {int(x), int(x + w), int(y), int(y + h)};
    a[0] = 1;
}

namespace {

// What the background built-ins change is marked for the next restore. With the partial
// restore (restore_type 0) the frame buffer is otherwise refreshed from the background only
// where sprites were drawn, and a picture put into the background would show only where
// something later passes over it.
void mark_background_box() {
    if (x1s != -1) volcado_parcial(x0s, y0s, x1s - x0s + 1, y1s - y0s + 1);
}
void mark_whole_background() { volcado_parcial(0, 0, vga_an, vga_al); }

}  // namespace

void _xput(int32_t* a) {
    put_sprite(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], copia2, vga_an, vga_al);
    mark_background_box();
}

void _put(int32_t* a) {
    put_sprite(a[0], a[1], a[2], a[3], 0, 100, 0, 0, copia2, vga_an, vga_al);
    mark_background_box();
}

void put_screen(int32_t* a) {
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico gr = graphic_at(record);
    int xg, yg;
    graphic_centre(gr, xg, yg);
    std::memset(copia2, 0, size_t(vga_an) * size_t(vga_al));
    // The centre as signed 16-bit values: the top left corner lands on the screen's.
    put_sprite(a[0], a[1], int16_t(xg), int16_t(yg), 0, 100, 0, 0, copia2, vga_an, vga_al);
    mark_whole_background();
}

void map_xput(int32_t* a) {
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico target = graphic_at(record);
    put_sprite(a[0], a[2], a[3], a[4], a[5], a[6], a[7], -1, target.pixels, target.an, target.al);
}

void map_put(int32_t* a) {
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico target = graphic_at(record);
    put_sprite(a[0], a[2], a[3], a[4], 0, 100, 0, -1, target.pixels, target.an, target.al);
}

void map_block_copy(int32_t* a) {
    const int file = a[0], target_code = a[1], graph = a[4];
    uint8_t *target_record, *source_record;
    if (const int err = first_failure(find_graphic(file, target_code, target_record),
                                      find_graphic(file, graph, source_record)))
        e(err);
    const grafico target = graphic_at(target_record);
    const grafico source = graphic_at(source_record);
    if (source.an < 1 || source.al < 1) return;
    const draw_target into{target.pixels, target.an, target.al};

    const int64_t tx = a[2], ty = a[3];
    clipx0 = int(std::max<int64_t>(tx, 0));
    clipy0 = int(std::max<int64_t>(ty, 0));
    clipx1 = int(std::min<int64_t>(tx + a[7], target.an));
    clipy1 = int(std::min<int64_t>(ty + a[8], target.al));
    if (clipx0 < target.an && clipx1 > 0 && clipy0 < target.al && clipy1 > 0 && clipx0 < clipx1 &&
        clipy0 < clipy1) {
        // The whole source, placed so that its pixel (x, y) lands on (tx, ty).
        const int64_t X = tx - a[5], Y = ty - a[6];
        if (X >= clipx0 && X + source.an <= clipx1 && Y >= clipy0 && Y + source.al <= clipy1)
            sp_normal(into, source.pixels, int(X), int(Y), source.an, source.al, 0);
        else if (X < clipx1 && Y < clipy1 && X + source.an > clipx0 && Y + source.al > clipy0)
            sp_cortado(into, source.pixels, int(X), int(Y), source.an, source.al, 0);
    }
}

void put_pixel(int32_t* a) {
    if (a[0] >= 0 && a[0] < vga_an && a[1] >= 0 && a[1] < vga_al) {
        copia2[ptrdiff_t(a[1]) * vga_an + a[0]] = uint8_t(a[2]);
        volcado_parcial(a[0], a[1], 1, 1);
    }
}

void get_pixel(int32_t* a) {
    if (a[0] >= 0 && a[0] < vga_an && a[1] >= 0 && a[1] < vga_al)
        a[0] = copia2[ptrdiff_t(a[1]) * vga_an + a[0]];
    else
        a[0] = 0;
}

void map_put_pixel(int32_t* a) {
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico gr = graphic_at(record);
    if (a[2] >= 0 && a[2] < gr.an && a[3] >= 0 && a[3] < gr.al)
        gr.pixels[ptrdiff_t(a[3]) * gr.an + a[2]] = uint8_t(a[4]);
}

void map_get_pixel(int32_t* a) {
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico gr = graphic_at(record);
    if (a[2] >= 0 && a[2] < gr.an && a[3] >= 0 && a[3] < gr.al)
        a[0] = gr.pixels[ptrdiff_t(a[3]) * gr.an + a[2]];
    else
        a[0] = 0;
}

void get_point(int32_t* a) {
    const int32_t file = a[0];
    a[0] = 0;
    uint8_t* record = graphic_arg(file, a[1]);
    const grafico gr = graphic_at(record);
    const int n = a[2];
    if (n < 0 || n >= gr.npuntos) return;
    mem_at(a[3]) = int16_t(gr.point_x(n));
    mem_at(a[4]) = int16_t(gr.point_y(n));
}

void get_real_point(int32_t* a) {
    const int32_t* p = &local(id, 0);
    uint8_t* record = graphic_arg(p[_File], p[_Graph]);
    const grafico gr = graphic_at(record);
    const int n = a[0];
    if (n < 0 || n >= gr.npuntos) e(133);
    const int px = int16_t(gr.point_x(n)), py = int16_t(gr.point_y(n));
    int32_t x = p[_X], y = p[_Y];
    const int32_t res = p[_Resolution];
    if (res > 0) x /= res, y /= res;
    int xg, yg;
    graphic_centre(gr, xg, yg);
    const int32_t angle = p[_Angle], size = p[_Size];
    const bool hm = p[_Flags] & 1, vm = p[_Flags] & 2;

    int32_t X, Y;
    if (angle != 0) {
        const int dx = px - xg, dy = py - yg;
        if (dx == 0 && dy == 0) {
            X = x, Y = y;
        } else {
            float fa = dx == 0 ? (dy > 0 ? -1.5708f : 1.5708f)
                               : float(std::atan2(double(-dy), double(dx)));
            fa = float(double(angle) / 57295.77951 + double(fa));
            const int32_t squares = wrap(int64_t(dx) * dx + int64_t(dy) * dy);
            const float d = float(double(size) * std::sqrt(double(squares)) / 100.0);
            const double ox = double(d) * std::cos(double(fa));
            const double oy = double(d) * std::sin(double(fa));
            X = saturate(hm ? x - ox : x + ox);
            Y = saturate(vm ? y + oy : y - oy);
        }
    } else if (size != 100) {
        X = wrap(x + int64_t(wrap(int64_t(hm ? xg - px : px - xg) * size) / 100));
        Y = wrap(y + int64_t(wrap(int64_t(vm ? yg - py : py - yg) * size) / 100));
    } else {
        X = wrap(hm ? int64_t(x) + xg - px : int64_t(x) + px - xg);
        Y = wrap(vm ? int64_t(y) + yg - py : int64_t(y) + py - yg);
    }
    if (res > 0) X = wrap(int64_t(X) * res), Y = wrap(int64_t(Y) * res);
    mem_at(a[1]) = X;
    mem_at(a[2]) = Y;
}

void clear_screen(int32_t*) {
    std::memset(copia2, 0, size_t(vga_an) * size_t(vga_al));
    mark_whole_background();
}
