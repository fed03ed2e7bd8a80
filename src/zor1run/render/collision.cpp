// Collision detection. One call draws the caller's mask once, then filters the candidates
// cheaply (type, status, coordinate kind, box, and a distance test that spares rotated
// candidates their trigonometry) before any pixel is examined; the pixel test stops at the
// first overlap. Repeated calls within a frame go on where the last one stopped, through
// the caller's _IdScan and _BlScan, which FRAME clears.
#include "collision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "planes.h"
#include "sprites.h"

uint8_t* buffer = nullptr;
int buffer_an = 0, buffer_al = 0;
int colisiona = 0;

namespace {

// The first scroll plane that is on and shows a process of this _Cnumber (0: every plane).
int first_plane(int32_t cnumber) {
    for (int k = 0; k < 10; k++)
        if (iscroll[k].on && (cnumber == 0 || (cnumber & (1 << k)))) return k;
    return -1;
}

int64_t plane_dx(int k) { return int64_t(iscroll[k].x) - iscroll[k].map1_x; }
int64_t plane_dy(int k) { return int64_t(iscroll[k].y) - iscroll[k].map1_y; }

// The whole mask is the clip window for the lifetime of the object; the previous window
// comes back afterwards. `target` is the mask as the drawers' target.
class MaskTarget {
  public:
    MaskTarget()
        : target{buffer, buffer_an, buffer_al}, cx0_(clipx0), cx1_(clipx1), cy0_(clipy0),
          cy1_(clipy1) {
        clipx0 = 0, clipx1 = buffer_an, clipy0 = 0, clipy1 = buffer_al;
    }
    ~MaskTarget() { clipx0 = cx0_, clipx1 = cx1_, clipy0 = cy0_, clipy1 = cy1_; }
    MaskTarget(const MaskTarget&) = delete;
    MaskTarget& operator=(const MaskTarget&) = delete;

    const draw_target target;

  private:
    int cx0_, cx1_, cy0_, cy1_;
};

// The corner table moved into mask coordinates.
void mask_corners(const screen_box& box, int64_t X[4], int64_t Y[4]) {
    for (int k = 0; k < 4; k++)
        X[k] = p[2 * k] - box.x0, Y[k] = p[2 * k + 1] - box.y0;
}

// The truncated square root; every argument here is below 2^68, whose root fits easily.
int64_t isqrt(double v) { return v > 0 ? int64_t(std::sqrt(v)) : 0; }

}  // namespace

void put_collision(const shown_graphic& s, const screen_box& box) {
    MaskTarget mask;
    const draw_target& t = mask.target;
    const grafico& gr = s.gr;
    // The mask is the set of the graphic's opaque pixels: the ghost flag is left out, as
    // the candidates' tests leave it out, so that a see-through caller whose blends come
    // out as colour 0 keeps its whole shape.
    const int flags = s.flags & (flag_hmirror | flag_vmirror);
    if (s.angle != 0) {
        int64_t X[4], Y[4];
        mask_corners(box, X, Y);
        sp_rotado_p(t, gr.pixels, gr.an, gr.al, flags, X, Y);
    } else if (s.size == 100) {
        sp_normal(t, gr.pixels, 0, 0, gr.an, gr.al, flags);
    } else {
        sp_escalado(t, gr.pixels, int(s.x - box.x0), int(s.y - box.y0), gr.an, gr.al, s.xg, s.yg,
                    s.size, flags);
    }
}

void test_collision(const shown_graphic& s, const screen_box& box) {
    MaskTarget mask;
    const draw_target& t = mask.target;
    const grafico& gr = s.gr;
    const int flags = s.flags & (flag_hmirror | flag_vmirror);
    bool hit = false;
    if (s.angle != 0) {
        int64_t X[4], Y[4];
        mask_corners(box, X, Y);
        hit = test_rotado(t, gr.pixels, gr.an, gr.al, flags, X, Y);
    } else if (s.size == 100) {
        const int64_t X = s.x - box.x0 - ((flags & flag_hmirror) ? gr.an - 1 - s.xg : s.xg);
        const int64_t Y = s.y - box.y0 - ((flags & flag_vmirror) ? gr.al - 1 - s.yg : s.yg);
        if (X >= 0 && Y >= 0 && X + gr.an <= buffer_an && Y + gr.al <= buffer_al)
            hit = test_normal(t, gr.pixels, int(X), int(Y), gr.an, gr.al, flags);
        else if (X < buffer_an && Y < buffer_al && X + gr.an > 0 && Y + gr.al > 0)
            hit = test_cortado(t, gr.pixels, int(X), int(Y), gr.an, gr.al, flags);
    } else {
        const int64_t x = s.x - box.x0, y = s.y - box.y0;
        // Positions that far from the mask put no scaled pixel on it.
        if (x >= -(int64_t(1) << 30) && x <= (int64_t(1) << 30) && y >= -(int64_t(1) << 30) &&
            y <= (int64_t(1) << 30))
            hit = test_escalado(t, gr.pixels, int(x), int(y), gr.an, gr.al, s.xg, s.yg, s.size,
                                flags);
    }
    if (hit) colisiona = 1;
}

int32_t comprobar_colisiones(int64_t start, int32_t type, int plane, const screen_box& box) {
    if (type == 0) {
        const int64_t mx = mouse->x, my = mouse->y;
        if (mx >= box.x0 && mx <= box.x1 && my >= box.y0 && my <= box.y1 &&
            buffer[(my - box.y0) * buffer_an + (mx - box.x0)])
            return id;
        return 0;
    }
    int64_t r =
        -1;  // the mask's half diagonal, computed the first time a rotated candidate needs it
    const int64_t cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    int64_t i = start;
    for (; i <= id_end; i += iloc_len) {
        const int32_t* q = &local(i, 0);  // i >= 0 is checked here; the block lies below id_end
        if (i == id || q[_Bloque] != type) continue;
        if (q[_Status] != status_alive && q[_Status] != status_frozen) continue;
        const int32_t ctype = q[_Ctype];
        if (ctype > 1 || ctype < 0) continue;
        int k = -1;
        if (ctype == 1) {
            if (plane < 0) {
                k = first_plane(q[_Cnumber]);
                if (k < 0) continue;
            } else {
                if (q[_Cnumber] != 0 && !(q[_Cnumber] & (1 << plane))) continue;
                k = plane;
            }
        }
        shown_graphic s;
        if (choose_graphic(int(i), false, s) != choice::shown) continue;
        if (s.gr.an < 1 || s.gr.al < 1) continue;
        if (k >= 0) {
            const int64_t x = s.x + plane_dx(k), y = s.y + plane_dy(k);
            // Beyond the int range no pixel of the candidate can meet the mask.
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
            s.x = int(x), s.y = int(y);
        }
        screen_box cb;
        if (s.angle != 0) {
            if (r < 0)
                r = isqrt(
                    double((int64_t(buffer_an) * buffer_an + int64_t(buffer_al) * buffer_al) / 4));
            const int64_t reach =
                isqrt(double(int64_t(s.gr.an) * s.gr.an + int64_t(s.gr.al) * s.gr.al)) * s.size /
                    100 +
                r;
            // In floating point: the squares of far-apart positions leave 64 bits.
            const double dx = double(cx - s.x), dy = double(cy - s.y);
            if (isqrt(dx * dx + dy * dy) > reach) continue;
            if (!graphic_box(s, cb)) continue;
            if (box.x1 < cb.x0 || box.x0 > cb.x1 || box.y1 < cb.y0 || box.y0 > cb.y1) continue;
        } else if (s.size == 100) {
            const int64_t left =
                int64_t(s.x) - ((s.flags & flag_hmirror) ? s.gr.an - 1 - s.xg : s.xg);
            const int64_t top =
                int64_t(s.y) - ((s.flags & flag_vmirror) ? s.gr.al - 1 - s.yg : s.yg);
            if (!(box.x1 >= left && left + s.gr.an > box.x0 && box.y1 >= top &&
                  top + s.gr.al > box.y0))
                continue;
        } else {
            graphic_box(s, cb);
            if (box.x1 < cb.x0 || box.x0 > cb.x1 || box.y1 < cb.y0 || box.y0 > cb.y1) continue;
        }
        colisiona = 0;
        test_collision(s, box);
        if (colisiona) {
            mem[id + _IdScan] = int32_t(i + iloc_len);
            return int32_t(i);
        }
    }
    mem[id + _IdScan] = int32_t(i);
    return 0;
}

void collision(int32_t* a) {
    const int32_t type = a[0];
    a[0] = 0;
    int32_t* me = &local(id, 0);
    if (me[_Ctype] == 2) e(139);
    int64_t start;
    if (me[_IdScan] == 0 || me[_BlScan] != type) {
        me[_BlScan] = type;
        start = id_start;
    } else {
        if (me[_IdScan] > id_end) return;
        start = me[_IdScan];
    }
    shown_graphic s;
    if (choose_graphic(id, true, s) != choice::shown) return;
    screen_box box;
    if (!graphic_box(s, box)) return;  // a graphic that cannot be placed touches nothing

    int plane = -1;
    if (me[_Ctype] == 1) {
        plane = first_plane(me[_Cnumber]);
        if (plane < 0) return;
    }
    const int64_t w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
    if (w > max_mask_pixels / h) e(100);
    buffer = static_cast<uint8_t*>(std::calloc(size_t(w * h), 1));
    if (!buffer) e(100);
    buffer_an = int(w), buffer_al = int(h);
    put_collision(s, box);
    if (plane >= 0) {
        box.x0 += plane_dx(plane), box.x1 += plane_dx(plane);
        box.y0 += plane_dy(plane), box.y1 += plane_dy(plane);
    }
    a[0] = comprobar_colisiones(start, type, plane, box);
    std::free(buffer);
    buffer = nullptr;
    buffer_an = buffer_al = 0;
}
