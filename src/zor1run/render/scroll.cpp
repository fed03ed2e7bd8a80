// Scroll planes: the built-ins that start, stop, refresh and move them, the camera step,
// the composition of a plane's window into the frame buffer and the drawing of the
// processes that live in it.
//
// Safety: everything in a plane's record (camera, regions, speed, ratio, positions) is
// written by the game. Camera arithmetic is done in 64 bits, positions are clamped or
// wrapped by the window buffers, and the composition clips the window to the frame buffer
// (a region may describe a larger screen than the current one).
#include "scroll.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "mode7.h"
#include "planes.h"
#include "regions.h"
#include "resources.h"
#include "sprites.h"
#include "zordll.h"

_iscroll iscroll[10] = {};
int snum = 0;

// The composition loop is built twice on x86-64, for the baseline (SSE2) and for AVX2,
// and the processor's own kind is chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define ZOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZOR_VECTOR_CLONES
#endif

namespace {

// Region n when n is a region number, else null.
const t_region* region_at(int32_t n) { return n >= 0 && n < max_region ? &region[n] : nullptr; }

// A graphic usable as a map: present, with positive sides.
uint8_t* map_record(uint8_t* r) { return r && grf_an(r) > 0 && grf_al(r) > 0 ? r : nullptr; }

// The starting map position: control point 0 when the graphic has points.
void start_position(const uint8_t* record, int& x, int& y) {
    x = y = 0;
    if (grf_npuntos(record) > 0) grf_point(record, 0, &x, &y);
}

void release(_iscroll& s) {
    std::free(s._sscr1);
    std::free(s._sscr2);
    std::free(s.fast);
    s._sscr1 = s.sscr1 = s._sscr2 = s.sscr2 = nullptr;
    s.fast = nullptr;
    s.map1 = s.map2 = nullptr;
    s.on = 0;
}

// A window buffer of an x (al + 1) bytes, or null.
uint8_t* window_buffer(const _iscroll& s) {
    const uint64_t n = uint64_t(s.an) * (uint64_t(s.al) + 1);
    return n > SIZE_MAX ? nullptr : static_cast<uint8_t*>(std::malloc(size_t(n)));
}

// The camera's process block when `camera` names a live process, else 0.
int camera_block(int32_t camera) {
    if (camera < id_start || camera > id_end || (camera - id_start) % iloc_len != 0) return 0;
    if (mem[camera + _Id] != camera || mem[camera + _Status] == status_free) return 0;
    return camera;
}

// The window's columns and rows inside the frame buffer, in window coordinates.
struct Clip {
    int c0, c1, r0, r1;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
};
Clip visible_part(const _iscroll& s) {
    const int64_t c0 = std::max<int64_t>(0, -int64_t(s.x)),
                  c1 = std::min<int64_t>(s.an, int64_t(vga_an) - s.x),
                  r0 = std::max<int64_t>(0, -int64_t(s.y)),
                  r1 = std::min<int64_t>(s.al, int64_t(vga_al) - s.y);
    if (c0 >= c1 || r0 >= r1) return {0, 0, 0, 0};
    return {int(c0), int(c1), int(r0), int(r1)};
}

uint8_t* screen_at(const _iscroll& s, int c, int r) {
    return copia + (int64_t(s.y) + r) * vga_an + (int64_t(s.x) + c);
}

// Columns c0..c1 - 1 of one window row of a two-map plane into `dst` (the screen at
// column c0): the foreground's opaque pixels over the background. The run list tells the
// same per pixel (the runs follow the foreground's rows exactly), but one pass of sixteen
// pixels at a time, dst = fg | (bg & (fg == 0)), costs less than a copy per run.
ZOR_VECTOR_CLONES
void compose_row(const uint8_t* fg, const uint8_t* bg, uint8_t* dst, int c0, int c1) {
    using v32 = uint8_t __attribute__((vector_size(32)));
    const int n = c1 - c0;
    fg += c0, bg += c0;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        v32 f, b;
        std::memcpy(&f, fg + i, sizeof f);
        std::memcpy(&b, bg + i, sizeof b);
        f |= b & v32(f == 0);
        std::memcpy(dst + i, &f, sizeof f);
    }
    for (; i < n; i++)
        dst[i] = fg[i] ? fg[i] : bg[i];
}

// Rows r0..r1 - 1 of a one-map window into the screen. When the window is as wide as the
// screen and wholly visible across, its rows follow one another both in the ring (up to
// the ring's wrap, row `block`) and on the screen: each of those two stretches is one copy.
void copy_window(const _iscroll& s, const Clip& v) {
    const size_t w = size_t(v.c1 - v.c0);
    if (v.c0 == 0 && v.c1 == s.an && s.an == vga_an) {
        for (int r = v.r0; r < v.r1;) {
            const int end = r < s.block1 ? std::min(v.r1, s.block1) : v.r1;
            std::memcpy(screen_at(s, 0, r), window_row(s, s.sscr1, s.block1, r),
                        w * size_t(end - r));
            r = end;
        }
        return;
    }
    for (int r = v.r0; r < v.r1; r++)
        std::memcpy(screen_at(s, v.c0, r), window_row(s, s.sscr1, s.block1, r) + v.c0, w);
}

}  // namespace

void stop_scroll_plane(int n) {
    if (n < 0 || n > 9) return;
    release(iscroll[n]);
    // Before start-up has laid out memory (loaders used on their own) there are no
    // processes and no records.
    if (iloc_len > 0) kill_invisible();
    if (scroll) scroll[n].x0 = scroll[n].y0 = scroll[n].x1 = scroll[n].y1 = 0;
}

void stop_all_scrolls() {
    for (int n = 0; n < 10; n++)
        if (iscroll[n].on) stop_scroll_plane(n);
}

void start_scroll(int32_t* a) {
    const int32_t n = a[0], file = a[1], graph = a[2], back_graph = a[3], reg = a[4];
    if (n < 0 || n > 9) e(107);
    _iscroll& s = iscroll[n];
    if (s.on) stop_scroll_plane(n);
    s.map_flags = a[5];

    const t_region* R = region_at(reg);
    if (!R) e(108);
    // A region whose right or bottom edge lies before its left or top one is as wrong as
    // an empty one: the window would have a negative size.
    const int64_t an = int64_t(R->x1) - R->x0, al = int64_t(R->y1) - R->y0;
    if (an <= 0 || al <= 0 || an > INT_MAX || al > INT_MAX) e(146);
    s.x = R->x0, s.y = R->y0, s.an = int(an), s.al = int(al);

    uint8_t *fg, *bg;
    if (const int err = find_plane_graphics(file, graph, back_graph, fg, bg)) e(err);
    fg = map_record(fg), bg = map_record(bg);
    if (!fg && !bg) e(112);
    if (!fg) std::swap(fg, bg);  // the background graphic alone makes a one-map plane

    s.map1 = grf_pixels(fg), s.map1_an = grf_an(fg), s.map1_al = grf_al(fg);
    if (s.an > s.map1_an) s.map_flags |= 1;  // a map narrower or lower than the window repeats
    if (s.al > s.map1_al) s.map_flags |= 2;
    start_position(fg, s.map1_x, s.map1_y);
    s.map2 = nullptr, s.map2_an = s.map2_al = s.map2_x = s.map2_y = 0;
    s._sscr1 = window_buffer(s);
    s.fast = static_cast<tfast*>(std::calloc(size_t(s.al), sizeof(tfast)));
    if (bg) {
        s.map2 = grf_pixels(bg), s.map2_an = grf_an(bg), s.map2_al = grf_al(bg);
        if (s.an > s.map2_an) s.map_flags |= 4;
        if (s.al > s.map2_al) s.map_flags |= 8;
        start_position(bg, s.map2_x, s.map2_y);
        s._sscr2 = window_buffer(s);
    }
    if (!s._sscr1 || !s.fast || (bg && !s._sscr2)) {
        release(s);
        e(100);
    }
    s.on = bg ? 2 : 1;
    s.painted = 0;
    snum = n;
    set_scroll(n, 0, s.map1_x, s.map1_y);
    set_scroll(n, 1, s.map2_x, s.map2_y);
    scroll[n].x0 = s.map1_x, scroll[n].y0 = s.map1_y;
    scroll[n].x1 = s.map2_x, scroll[n].y1 = s.map2_y;
    a[0] = 0;
}

void stop_scroll(int32_t* a) {
    if (a[0] < 0 || a[0] > 9) e(107);
    stop_scroll_plane(a[0]);
}

void refresh_scroll(int32_t* a) {
    if (a[0] < 0 || a[0] > 9 || !iscroll[a[0]].on) return;
    snum = a[0];
    set_scroll(snum, 0, iscroll[snum].map1_x, iscroll[snum].map1_y);
    set_scroll(snum, 1, iscroll[snum].map2_x, iscroll[snum].map2_y);
}

void _move_scroll(int32_t* a) {
    if (a[0] < 0 || a[0] > 9) e(107);
    if (!iscroll[a[0]].on) return;
    snum = a[0];
    mover_scroll(iscroll[snum].on == 2 ? 1 : 0);
}

void mover_scroll(int back) {
    if (snum < 0 || snum > 9 || !iscroll[snum].on) return;
    _iscroll& s = iscroll[snum];
    const _scroll& rec = scroll[snum];
    if (rec.camera == 0) {
        if (rec.x0 != s.map1_x || rec.y0 != s.map1_y)
            move_scroll(snum, 0, int64_t(rec.x0) - s.map1_x, int64_t(rec.y0) - s.map1_y);
        if (back && (rec.x1 != s.map2_x || rec.y1 != s.map2_y))
            move_scroll(snum, 1, int64_t(rec.x1) - s.map2_x, int64_t(rec.y1) - s.map2_y);
        return;
    }
    const int cam = camera_block(rec.camera);
    if (!cam) return;
    int64_t cx = mem[cam + _X], cy = mem[cam + _Y];
    const int64_t res = mem[cam + _Resolution];
    if (res != 0) cx /= res, cy /= res;
    const int64_t sx = s.x + cx - s.map1_x, sy = s.y + cy - s.map1_y;

    int64_t mx, my;
    if (const t_region* R = region_at(rec.region1)) {
        mx = sx < R->x0 ? sx - R->x0 : sx >= R->x1 ? sx - (int64_t(R->x1) - 1) : 0;
        my = sy < R->y0 ? sy - R->y0 : sy >= R->y1 ? sy - (int64_t(R->y1) - 1) : 0;
    } else {
        mx = cx - s.an / 2 - s.map1_x;
        my = cy - s.al / 2 - s.map1_y;
    }
    if (const t_region* Q = region_at(rec.region2)) {
        // Outside region2 the plane jumps to bring the camera to its border; inside, the
        // movement is limited by speed.
        auto axis = [&](int64_t& m, int64_t p, int lo, int hi) {
            if (p < lo)
                m = p - lo;
            else if (p >= hi)
                m = p - (int64_t(hi) - 1);
            else if (rec.speed > 0)
                m = std::clamp<int64_t>(m, -int64_t(rec.speed), rec.speed);
        };
        axis(mx, sx, Q->x0, Q->x1);
        axis(my, sy, Q->y0, Q->y1);
    }
    const int64_t ox = s.map1_x, oy = s.map1_y;
    move_scroll(snum, 0, mx, my);
    if (back && rec.ratio != 0) {
        const int64_t dx = s.map1_x - ox, dy = s.map1_y - oy;
        move_scroll(snum, 1, dx * 100 / rec.ratio, dy * 100 / rec.ratio);
    }
}

void scroll_simple() {
    if (snum < 0 || snum > 9 || !iscroll[snum].on) return;
    mover_scroll(0);
    const _iscroll& s = iscroll[snum];
    if (!s._sscr1) return;
    const Clip v = visible_part(s);
    if (!v.empty()) copy_window(s, v);
    pinta_sprites_scroll();
}

void scroll_parallax() {
    if (snum < 0 || snum > 9 || !iscroll[snum].on) return;
    mover_scroll(1);
    const _iscroll& s = iscroll[snum];
    if (!s._sscr1 || !s._sscr2 || !s.fast) return;
    const Clip v = visible_part(s);
    if (!v.empty())
        for (int r = v.r0; r < v.r1; r++)
            compose_row(window_row(s, s.sscr1, s.block1, r), window_row(s, s.sscr2, s.block2, r),
                        screen_at(s, v.c0, r), v.c0, v.c1);
    pinta_sprites_scroll();
}

void pinta_sprites_scroll() {
    if (post_process_scroll) post_process_scroll();
    for (int i = id_start; i <= id_end; i += iloc_len)
        mem[i + _Painted] = 0;
    const int saved = ide;
    const int32_t bit = int32_t(1u << snum);
    for (;;) {
        int best = 0;
        int32_t max = INT_MIN;
        for (int i = id_start; i <= id_end; i += iloc_len) {
            const int32_t st = mem[i + _Status], cn = mem[i + _Cnumber];
            if ((st == status_alive || st == status_frozen) && mem[i + _Ctype] == 1 &&
                (cn == 0 || (cn & bit)) && mem[i + _Painted] == 0 && (!best || mem[i + _Z] > max)) {
                best = i;
                max = mem[i + _Z];
            }
        }
        if (!best) break;
        ide = best;
        pinta_sprite();
        mem[best + _Painted] = 1;
    }
    ide = saved;
}

// A change of screen mode ends every plane, scroll and mode 7 alike, with the processes
// that only they showed.
void stop_planes() {
    stop_all_scrolls();
    stop_all_mode7();
}
