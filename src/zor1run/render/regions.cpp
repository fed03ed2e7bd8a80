// Screen regions, the region test and graphic info. The choice of a process's graphic and
// its screen box are shared with collision (collision.cpp), so that both see a process
// exactly where the sprite drawers put it.
#include "regions.h"

#include <algorithm>
#include <cmath>

#include "builtins.h"
#include "errors.h"
#include "planes.h"
#include "resources.h"
#include "sprites.h"

t_region region[max_region] = {};
int32_t p[24] = {};

void reset_regions() {
    for (t_region& r : region)
        r = {0, vga_an, 0, vga_al};
}

bool is_process_block(int32_t t) { return t >= id_init && t <= id_end && mem[t] == t; }

choice choose_graphic(int proc, bool report, shown_graphic& out) {
    int64_t file = local(proc, _File), graph = local(proc, _Graph);
    int64_t angle = local(proc, _Angle);
    const int32_t t = local(proc, _XGraph);
    if (t > 0) {
        // The view the drawer will show. Only the mirror bit of _Flags follows the choice
        // here: _Angle and _Graph are the drawer's to write back, and the other bits of
        // _Flags stay as the process left them.
        angle %= 360000;
        if (angle < 0) angle += 360000;
        view_choice v;
        if (!choose_view(t, angle, 360000, v)) return choice::nothing;
        int32_t& flags = local(proc, _Flags);
        flags = (flags & ~flag_hmirror) | (v.mirrored ? flag_hmirror : 0);
        graph = v.graph;
        angle = 0;
    }
    uint8_t* record;
    if (const int err = find_graphic(int(file), int(graph), record)) {
        if (report) e(err);
        return choice::failed;
    }
    out.gr = graphic_at(record);
    int32_t x = local(proc, _X), y = local(proc, _Y);
    const int32_t res = local(proc, _Resolution);
    if (res > 0) x /= res, y /= res;
    out.x = x, out.y = y;
    graphic_centre(out.gr, out.xg, out.yg);
    out.angle = int(angle);
    out.size = local(proc, _Size);
    out.flags = local(proc, _Flags);
    return choice::shown;
}

bool sp_size(int& x, int& y, int& an, int& al, int xg, int yg, int angle, int size, int flags) {
    // The corners come from the rotated drawer's own computation, so that a box and a mask
    // never differ from the drawn sprite by a rounding.
    int64_t X[4], Y[4];
    if (!rotated_corners(x, y, an, al, xg, yg, angle, size, flags, X, Y)) return false;
    for (int k = 0; k < 4; k++) {
        p[2 * k] = int32_t(X[k]);  // within 65536 of an int position: fits
        p[2 * k + 1] = int32_t(Y[k]);
        if (p[2 * k] != X[k] || p[2 * k + 1] != Y[k]) return false;
    }
    x = int(*std::min_element(X, X + 4)), y = int(*std::min_element(Y, Y + 4));
    an = int(*std::max_element(X, X + 4)), al = int(*std::max_element(Y, Y + 4));
    return true;
}

void sp_size_scaled(int64_t& x, int64_t& y, int64_t& an, int64_t& al, int xg, int yg, int size,
                    int flags) {
    const int64_t x0 = x - ((flags & flag_hmirror) ? an - 1 - xg : xg) * size / 100;
    const int64_t y0 = y - ((flags & flag_vmirror) ? al - 1 - yg : yg) * size / 100;
    x = x0, y = y0;
    an = std::max(x0, x0 + size * an / 100 - 1);
    al = std::max(y0, y0 + size * al / 100 - 1);
}

bool graphic_box(const shown_graphic& s, screen_box& box) {
    const int an = s.gr.an, al = s.gr.al;
    if (an < 1 || al < 1) return false;  // nothing is drawn of a graphic without pixels
    if (s.angle != 0) {
        int x = s.x, y = s.y, w = an, h = al;
        if (!sp_size(x, y, w, h, s.xg, s.yg, s.angle, s.size, s.flags)) return false;
        box = {x, y, w, h};
    } else if (s.size == 100) {
        box.x0 = int64_t(s.x) - ((s.flags & flag_hmirror) ? an - 1 - s.xg : s.xg);
        box.y0 = int64_t(s.y) - ((s.flags & flag_vmirror) ? al - 1 - s.yg : s.yg);
        box.x1 = box.x0 + an - 1;
        box.y1 = box.y0 + al - 1;
    } else {
        int64_t x = s.x, y = s.y, w = an, h = al;
        sp_size_scaled(x, y, w, h, s.xg, s.yg, s.size, s.flags);
        box = {x, y, w, h};
    }
    return true;
}

void out_region(int32_t* a) {
    const int32_t proc = a[0], n = a[1];
    a[0] = 1;
    // An identifier that names no process block is the error of an invalid process, as
    // for get_angle and get_dist, rather than a read of whatever lies there.
    if (!is_process_block(proc)) e(141);
    const int32_t ctype = mem[proc + _Ctype];
    if (ctype == 2) e(137);
    if (n < 0 || n >= max_region) e(108);
    shown_graphic s;
    if (choose_graphic(proc, true, s) != choice::shown) return;
    screen_box b;
    if (!graphic_box(s, b)) return;  // a graphic that cannot be placed shows nowhere
    const t_region& r = region[n];
    auto overlaps = [&r](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {  // ends exclusive
        return x0 < x1 && y0 < y1 && x0 < r.x1 && y0 < r.y1 && x1 > r.x0 && y1 > r.y0;
    };
    if (ctype == 0) {
        if (overlaps(b.x0, b.y0, b.x1 + 1, b.y1 + 1)) a[0] = 0;
    } else if (ctype == 1) {
        const int32_t cnumber = mem[proc + _Cnumber];
        for (int k = 0; k < 10; k++) {
            const _iscroll& w = iscroll[k];
            if (!w.on || (cnumber != 0 && !(cnumber & (1 << k)))) continue;
            // The box moved onto the screen and cut to the plane's window.
            const int64_t dx = int64_t(w.x) - w.map1_x, dy = int64_t(w.y) - w.map1_y;
            const int64_t x0 = std::max<int64_t>(b.x0 + dx, w.x);
            const int64_t y0 = std::max<int64_t>(b.y0 + dy, w.y);
            const int64_t x1 = std::min<int64_t>(b.x1 + 1 + dx, int64_t(w.x) + w.an);
            const int64_t y1 = std::min<int64_t>(b.y1 + 1 + dy, int64_t(w.y) + w.al);
            if (overlaps(x0, y0, x1, y1)) {
                a[0] = 0;
                return;
            }
        }
    }
}

void graphic_info(int32_t* a) {
    const int32_t file = a[0], graph = a[1], info = a[2];
    a[0] = 0;
    uint8_t* record = graphic_arg(file, graph);
    const grafico gr = graphic_at(record);
    int xg, yg;
    graphic_centre(gr, xg, yg);
    switch (info) {
    case 0: a[0] = gr.an; break;
    case 1: a[0] = gr.al; break;
    case 2: a[0] = xg; break;
    case 3: a[0] = yg; break;
    default: e(138); break;
    }
}
