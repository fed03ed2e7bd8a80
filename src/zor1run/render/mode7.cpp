// Mode 7 planes: start and stop, the perspective floor and the sprites standing on it.
//
// Safety: everything a game writes into the plane records (camera, height, distance,
// horizon, focus) and into its processes (positions, heights, sizes, angles, view tables)
// is outside input. The floor keeps its positions in 16.16 fixed point and its table
// values in 8.24, but carries them in 64 bits (products in 128) instead of 32: a high
// camera or a wide window gives the true far-away sample instead of a wrapped one. Values
// are clamped at 2^24 map pixels, far beyond any map (sides up to 32768) and where the
// exterior repeat is already a blur, so no sum overflows. Every floor sample is tested
// against the map's bounds or masked into the exterior, and every write is clipped to the
// window and to the frame buffer, whatever size the window's region had.
#include "mode7.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "planes.h"
#include "regions.h"
#include "resources.h"
#include "sprites.h"
#include "zordll.h"

_im7 im7[10] = {};
int seno[m7_angles + 1], coseno[m7_angles + 1];

namespace {

constexpr double radian = 57295.77951;           // thousandths of a degree per radian
constexpr int64_t far_limit = int64_t(1) << 40;  // 2^24 map pixels in 16.16
constexpr int64_t max_sprite_distance = 44800;   // |dx| + |dy| in 1/16 pixel
constexpr int min_sprite_depth = 32;             // nearer sprites are not drawn (1/16 pixel)

using int128 = __int128;

int64_t clamp_far(int128 v) {
    return v < -far_limit ? -far_limit : v > far_limit ? far_limit : int64_t(v);
}
// Fixed-point products: the full product shifted right (arithmetic), then clamped.
int64_t mul_24(int64_t a, int64_t b) { return clamp_far((int128(a) * b) >> 24); }
int64_t mul_16(int64_t a, int64_t b) { return clamp_far((int128(a) * b) >> 16); }

int saturate(int128 v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int(v); }
// Truncation toward zero; values beyond 2^62 (and NaN) are clamped.
int64_t trunc64(double v) {
    constexpr double lim = 4611686018427387904.0;  // 2^62
    if (!(v > -lim)) return v != v ? 0 : -(int64_t(1) << 62);
    if (v >= lim) return int64_t(1) << 62;
    return int64_t(v);
}

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// The columns i of [i0, i1) where lo <= start + i * step < hi, as [*a, *b). The values
// stay far below 2^63: |start| <= 3 * 2^40, |step| <= 2^40 and i < 2^20.
void span(int64_t start, int64_t step, int64_t lo, int64_t hi, int i0, int i1, int* a, int* b) {
    int64_t first = i0, last = i1;
    if (step == 0) {
        if (start < lo || start >= hi) last = first;
    } else if (step > 0) {
        first = std::max(first, ceil_div(lo - start, step));
        last = std::min(last, floor_div(hi - 1 - start, step) + 1);
    } else {
        first = std::max(first, floor_div(start - hi, -step) + 1);
        last = std::min(last, floor_div(start - lo, -step) + 1);
    }
    first = std::clamp<int64_t>(first, i0, i1);
    last = std::clamp<int64_t>(last, first, i1);
    *a = int(first);
    *b = int(last);
}

// The part of the plane's window that lies inside the frame buffer, in window coordinates:
// columns c0..c1 - 1 and rows r0..r1 - 1 (empty when c1 <= c0 or r1 <= r0).
struct Visible {
    int c0, c1, r0, r1;
};
Visible visible_part(const _im7& p) {
    Visible v;
    v.c0 = int(std::max<int64_t>(0, -int64_t(p.x)));
    v.c1 = int(std::min<int64_t>(p.an, int64_t(vga_an) - p.x));
    v.r0 = int(std::max<int64_t>(0, -int64_t(p.y)));
    v.r1 = int(std::min<int64_t>(p.al, int64_t(vga_al) - p.y));
    return v;
}

// One row's samples: map position u, v (16.16) at column 0 and its step per column.
struct RowWalk {
    int64_t u, v, du, dv;
};

// Columns i0..i1 - 1 that fall outside the map, written from `dst` (column i0): the
// exterior repeated by masks, else the plane's colour.
void draw_outside(uint8_t* dst, int i0, int i1, const RowWalk& w, const _im7& p, uint8_t color) {
    if (i0 >= i1) return;
    if (!p.ext) {
        std::memset(dst, color, size_t(i1 - i0));
        return;
    }
    const int64_t mx = p.ext_an - 1, my = p.ext_al - 1, stride = p.ext_an;
    const uint8_t* ext = p.ext;
    int64_t u = w.u + w.du * i0, v = w.v + w.dv * i0;
    for (int k = 0, n = i1 - i0; k < n; k++, u += w.du, v += w.dv)
        dst[k] = ext[((v >> 16) & my) * stride + ((u >> 16) & mx)];
}

// Columns i0..i1 - 1, every one of which samples inside the map, written from `dst`.
void draw_inside(uint8_t* dst, int i0, int i1, const RowWalk& w, const _im7& p) {
    const uint8_t* map = p.map;
    const int64_t stride = p.map_an;
    int64_t u = w.u + w.du * i0, v = w.v + w.dv * i0;
    for (int k = 0, n = i1 - i0; k < n; k++, u += w.du, v += w.dv)
        dst[k] = map[(v >> 16) * stride + (u >> 16)];
}

// A process block the camera may follow: inside the process area, its _Id word holding its
// own address, and not free.
bool camera_ok(int32_t cam) {
    if (cam < id_start || cam > id_end || iloc_len <= 0) return false;
    if ((int64_t(cam) - id_start) % iloc_len != 0) return false;
    return mem[cam + _Id] == cam && mem[cam + _Status] != status_free;
}

// Sets the clip window to the plane's window within the frame buffer.
void clip_to_plane(const _im7& p) {
    clipx0 = std::max(p.x, 0);
    clipy0 = std::max(p.y, 0);
    clipx1 = int(std::min<int64_t>(int64_t(p.x) + p.an, vga_an));
    clipy1 = int(std::min<int64_t>(int64_t(p.y) + p.al, vga_al));
}

bool in_plane(const int32_t* q, int n) { return q[_Cnumber] == 0 || (q[_Cnumber] & (1 << n)); }

// Scratch for the sprite order: one entry per process block (blocks are at least 36 words).
int sprite_order[imem_max / (num_predefined_locals + 1) + 1];

bool power_of_two_side(int v) { return v >= 1 && v <= 8192 && (v & (v - 1)) == 0; }

}  // namespace

void init_sin_cos() {
    for (int i = 0; i < 1024; i++) {
        const float angle = float(i) * 1131.0f / 737280.0f;  // 1/4096 turn, pi as 1131/360
        const int v = int(256.0 * 65536.0 * std::sin(double(angle)));
        seno[i] = v, seno[2048 - i] = v, seno[2048 + i] = -v, seno[4096 - i] = -v;
        coseno[1024 - i] = v, coseno[1024 + i] = -v, coseno[3072 - i] = -v, coseno[3072 + i] = v;
    }
    seno[0] = seno[2048] = seno[4096] = 0;
    seno[1024] = 16777216;
    seno[3072] = -16777216;
    coseno[0] = coseno[4096] = 16777216;
    coseno[1024] = coseno[3072] = 0;
    coseno[2048] = -16777216;
}

void stop_m7(int n) {
    im7[n].on = 0;
    im7[n].map = im7[n].ext = nullptr;
    kill_invisible();
}

void stop_all_mode7() {
    for (int n = 0; n < 10; n++)
        if (im7[n].on) stop_m7(n);
}

void start_mode7(int32_t* a) {
    const int32_t number = a[0], file = a[1], graph = a[2], ext_graph = a[3], reg = a[4];
    a[0] = 0;
    if (number < 0 || number > 9) e(131);
    _im7& p = im7[number];
    m7[number].horizon = a[5];
    p.map = p.ext = nullptr;
    if (p.on) stop_m7(number);

    if (reg < 0 || reg >= max_region) e(108);
    // The region table is shared with plug-ins: its sides are taken in 64 bits.
    const t_region& r = region[reg];
    const int64_t an = int64_t(r.x1) - r.x0, al = int64_t(r.y1) - r.y0;
    if (an <= 0 || al <= 0) e(146);
    p.x = r.x0, p.y = r.y0;
    p.an = int(std::min<int64_t>(an, INT32_MAX)), p.al = int(std::min<int64_t>(al, INT32_MAX));

    uint8_t *floor, *outside;
    if (const int err = find_plane_graphics(file, graph, ext_graph, floor, outside)) e(err);
    if (!floor && !outside) e(132);
    if (!floor) floor = outside, outside = nullptr;  // the exterior alone is the floor

    const grafico map = graphic_at(floor);
    p.map = map.pixels;
    p.map_an = map.an, p.map_al = map.al;
    p.ext_an = p.ext_al = 0;
    if (outside) {
        const grafico ext = graphic_at(outside);
        p.ext_an = power_of_two_side(ext.an) ? ext.an : 0;
        p.ext_al = power_of_two_side(ext.al) ? ext.al : 0;
        if (p.ext_an && p.ext_al) p.ext = ext.pixels;
    }
    p.on = 1;
}

void stop_mode7(int32_t* a) {
    if (a[0] < 0 || a[0] > 9) e(131);
    stop_m7(a[0]);
}

void pinta_modo7(int n, int64_t camera_x, int64_t camera_y, int64_t camera_z, int angle) {
    const _im7& p = im7[n];
    if (camera_y == 0 || !p.map) return;
    // Far beyond any height a record can give (2^31 x 16384), so the quotients below cannot
    // overflow.
    camera_y = std::clamp<int64_t>(camera_y, -(int64_t(1) << 46), int64_t(1) << 46);
    angle = std::clamp(angle, 0, m7_angles);
    const Visible vis = visible_part(p);
    if (vis.c1 <= vis.c0 || vis.r1 <= vis.r0) return;

    const int64_t half16 = int64_t(p.an >> 1) * 65536;
    const int64_t F = clamp_far(int128(int64_t(p.an) * m7[n].focus / 320) * 65536);
    const int64_t horizon = m7[n].horizon;
    const int64_t map_u = int64_t(std::max(p.map_an, 0)) * 65536;
    const int64_t map_v = int64_t(std::max(p.map_al, 0)) * 65536;
    const uint8_t color = uint8_t(m7[n].color);
    camera_x = clamp_far(camera_x);
    camera_z = clamp_far(camera_z);

    // `row` is the frame buffer at the window's first visible column.
    uint8_t* row = copia + (int64_t(p.y) + vis.r0) * vga_an + (int64_t(p.x) + vis.c0);
    for (int r = vis.r0; r < vis.r1; r++, row += vga_an) {
        // Above the horizon with the eye over the floor, below it under a ceiling: untouched.
        const int64_t d = horizon - r - 1;
        if (camera_y > 0 ? d >= 0 : d <= 0) continue;
        const int64_t dist = -camera_y / d;
        const int64_t s = mul_24(seno[angle], dist), c = mul_24(coseno[angle], dist);
        const RowWalk w = {camera_x + mul_16(F, c) + mul_16(s, -half16),
                           -(camera_z + mul_16(F, s) - mul_16(c, -half16)), s, c};
        // The columns that sample the map form one run; the rest is exterior.
        int a0, b0, a1, b1;
        span(w.u, w.du, 0, map_u, vis.c0, vis.c1, &a0, &b0);
        span(w.v, w.dv, 0, map_v, vis.c0, vis.c1, &a1, &b1);
        const int a = std::max(a0, a1), b = std::max(a, std::min(b0, b1));
        if (a == b) {
            draw_outside(row, vis.c0, vis.c1, w, p, color);
            continue;
        }
        draw_outside(row, vis.c0, a, w, p, color);
        draw_inside(row + (a - vis.c0), a, b, w, p);
        draw_outside(row + (b - vis.c0), b, vis.c1, w, p, color);
    }
}

void pinta_sprite_m7(int n, int proc, int x, int y, int size, int view) {
    int32_t* q = &mem[proc];
    // The view table as the sprite drawer takes it, chosen by the camera's view.
    if (q[_File] < 0 || q[_File] >= max_fpgs) return;
    if (q[_XGraph] > 0 && !take_view(q, view, 4096)) return;
    uint8_t* record;
    if (find_graphic(q[_File], q[_Graph], record)) return;
    const grafico gr = graphic_at(record);
    if (gr.an < 1 || gr.al < 1) return;

    clip_to_plane(im7[n]);
    if (clipx1 <= clipx0 || clipy1 <= clipy0) return;
    // The sprite stands on its base point: control point 0, else the middle of the bottom row.
    int xg = gr.an / 2, yg = gr.al - 1;
    if (gr.npuntos > 0 && gr.point_x(0) != 0xFFFF) xg = gr.point_x(0), yg = gr.point_y(0);
    sp_escalado(screen_target(), gr.pixels, x, y, gr.an, gr.al, xg, yg, size, q[_Flags]);
}

void pinta_sprites_m7(int n, int64_t cx, int64_t cy, float angle) {
    const _im7& p = im7[n];
    const _m7& rec = m7[n];
    const int64_t cx16 = cx / 4096, cy16 = cy / 4096;
    const int128 factor = int128(rec.focus) * p.an * 16 / 320;

    // Depth (_Dist1) and lateral offset (_Dist2) of every process of the plane.
    for (int i = id_start; i <= id_end; i += iloc_len) {
        int32_t* q = &mem[i];
        const int32_t status = q[_Status];
        if (!((status == status_alive || status == status_frozen) && q[_Ctype] == 2 &&
              in_plane(q, n))) {
            q[_Dist1] = 0;
            continue;
        }
        int64_t x = int64_t(q[_X]) * 16, y = int64_t(q[_Y]) * 16;
        if (q[_Resolution] > 0) x /= q[_Resolution], y /= q[_Resolution];
        const int64_t dx = x - cx16, dy = cy16 - y;
        if ((dx == 0 && dy == 0) || std::abs(dx) + std::abs(dy) > max_sprite_distance) {
            q[_Dist1] = 0;
            continue;
        }
        const double dist = double(int64_t(std::sqrt(double(dx * dx + dy * dy))));
        const float a = float(double(angle) - std::atan2(double(dy), double(dx)));
        q[_Dist2] = int32_t(std::sin(double(a)) * dist);
        q[_Dist1] = int32_t(std::cos(double(a)) * dist);
    }

    // Far to near; on equal depth the larger _Z first, then process order. Every candidate
    // is marked painted, drawn or not.
    int count = 0;
    constexpr int order_room = int(sizeof sprite_order / sizeof sprite_order[0]);
    for (int i = id_start; i <= id_end; i += iloc_len) {
        mem[i + _Painted] = 0;
        if (mem[i + _Dist1] != 0 && count < order_room) sprite_order[count++] = i;
    }
    std::sort(sprite_order, sprite_order + count, [](int a, int b) {
        if (mem[a + _Dist1] != mem[b + _Dist1]) return mem[a + _Dist1] > mem[b + _Dist1];
        if (mem[a + _Z] != mem[b + _Z]) return mem[a + _Z] > mem[b + _Z];
        return a < b;
    });

    const int128 top_row = int128(p.y) + rec.horizon;
    for (int k = 0; k < count; k++) {
        const int i = sprite_order[k];
        int32_t* q = &mem[i];
        q[_Painted] = 1;
        const int64_t D = q[_Dist1], L = q[_Dist2];
        if (D < min_sprite_depth) continue;
        const int128 h = int128(rec.height) - q[_Height], h2 = h + 1000;
        const int128 base = top_row + (h - (D - factor) * h / D) / 4;
        const int128 top = top_row + (h2 - (D - factor) * h2 / D) / 4;
        const int128 size = int128(q[_Size]) * (top - base) / 1000;
        const int128 sx = vga_an / 2 + factor * L / (D * 16);
        const double turn = (double(q[_Angle]) / radian - double(angle)) * 4096.0 / 6.2831853;
        int64_t view = (trunc64(turn) + 1024) % 4096;
        if (view < 0) view += 4096;
        pinta_sprite_m7(n, i, saturate(sx), saturate(base), saturate(size), int(view));
    }
}

void pinta_m7(int n) {
    if (n < 0 || n >= 10 || !im7[n].on) return;
    const _m7& rec = m7[n];
    const int32_t cam = rec.camera;
    if (cam == 0 || !camera_ok(cam)) return;
    int32_t* c = &mem[cam];

    // A whole turn stays a whole turn: it is table index 4096.
    int32_t a = c[_Angle];
    if (a > 360000) a = a % 360000 == 0 ? 360000 : a % 360000;
    if (a < 0) a = a % 360000 == 0 ? 0 : a % 360000 + 360000;
    c[_Angle] = a;
    const int angle = int(int64_t(a) * m7_angles / 360000);

    // The eye stands `distance` pixels behind the camera process along its angle.
    const float D = float(int64_t(rec.distance) * 65536);
    const int64_t back_x = trunc64(angle_cos(a) * D), back_y = -trunc64(angle_sin(a) * D);
    int64_t x = int64_t(c[_X]) * 65536, y = int64_t(c[_Y]) * 65536;
    if (c[_Resolution] > 0)
        x = int64_t(c[_X]) * 256 / c[_Resolution] * 256,
        y = int64_t(c[_Y]) * 256 / c[_Resolution] * 256;
    const int64_t camera_x = x - back_x, camera_z = back_y - y;

    pinta_modo7(n, camera_x, int64_t(rec.height) * 16384, camera_z, angle);
    if (post_process_m7) post_process_m7();
    pinta_sprites_m7(n, camera_x, -camera_z, float(double(a) / radian));
}
