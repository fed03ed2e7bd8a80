// The span table and the partial restore. Marking a rectangle costs a constant amount of
// work per line and no memory: a line keeps two spans, and a third is merged into the
// nearer one, which may restore a few pixels more than were drawn.
#include "spans.h"

#include <algorithm>
#include <cstring>

#include "inter.h"

t_scan scan[MAX_YRES];
int volcado_completo = 0;

namespace {

// The lines that may hold spans, [lines_lo, lines_hi): emptying the table and the restore
// visit only these, not all MAX_YRES lines.
int lines_lo = 0, lines_hi = MAX_YRES;

// [st, st + ln) touches [x, e) when it overlaps or adjoins it.
bool touches(int st, int ln, int x, int e) { return st + ln >= x && e >= st; }

void set(int16_t& st, int16_t& ln, int a, int b) {
    st = int16_t(a);
    ln = int16_t(b - a);
}

void merge(int16_t& st, int16_t& ln, int x, int e) {
    set(st, ln, std::min<int>(st, x), std::max<int>(st + ln, e));
}

// Distance from the span [st, st + ln) to [x, e), which does not touch it.
int gap(int st, int ln, int x, int e) { return e < st ? st - e : x - (st + ln); }

// Copies n bytes. Most spans are a sprite's width: up to 32 bytes are moved by two
// overlapping fixed-size copies instead of a call to memcpy.
inline void copy_span(uint8_t* d, const uint8_t* s, size_t n) {
    if (n >= 16 && n <= 32) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; i++)
            d[i] = s[i];
    } else {
        std::memcpy(d, s, n);
    }
}

}  // namespace

void merge_span(t_scan& s, int x, int e) {
    if (s.len0 == 0) {
        set(s.start0, s.len0, x, e);
    } else if (s.len1 == 0) {
        if (touches(s.start0, s.len0, x, e)) {
            merge(s.start0, s.len0, x, e);
        } else if (s.start0 < x) {
            set(s.start1, s.len1, x, e);
        } else {
            s.start1 = s.start0;
            s.len1 = s.len0;
            set(s.start0, s.len0, x, e);
        }
    } else if (s.start0 + s.len0 >= x && e >= s.start1) {
        // The new span bridges the two: one span covers all three.
        set(s.start0, s.len0, std::min<int>(s.start0, x), std::max<int>(s.start1 + s.len1, e));
        s.start1 = s.len1 = 0;
    } else if (touches(s.start0, s.len0, x, e)) {
        merge(s.start0, s.len0, x, e);
    } else if (touches(s.start1, s.len1, x, e)) {
        merge(s.start1, s.len1, x, e);
    } else if (gap(s.start0, s.len0, x, e) <= gap(s.start1, s.len1, x, e)) {
        merge(s.start0, s.len0, x, e);  // ties go to span 0
    } else {
        merge(s.start1, s.len1, x, e);
    }
}

void init_volcado() {
    if (lines_lo < lines_hi)
        std::memset(&scan[lines_lo], 0, size_t(lines_hi - lines_lo) * sizeof(t_scan));
    lines_lo = MAX_YRES;
    lines_hi = 0;
    volcado_completo = 0;
}

void volcado_parcial(int x, int y, int an, int al) {
    if (an == vga_an && al == vga_al && x == 0 && y == 0) {
        volcado_completo = 1;
        return;
    }
    if (an <= 0 || al <= 0 || x >= vga_an || y >= vga_al) return;
    if (x < 0) {
        an += x;
        x = 0;
    }
    if (y < 0) {
        al += y;
        y = 0;
    }
    // The far edges are compared in 64 bits: a box edge a game wrote near the int limit
    // would make x + an overflow and escape the clipping.
    if (int64_t(x) + an > vga_an) an = vga_an - x;
    if (int64_t(y) + al > vga_al) al = vga_al - y;
    if (an < 1 || al < 1) return;
    // Lines past the table (a mode taller than MAX_YRES) cannot hold spans: restore the
    // whole screen rather than leave them out.
    if (y + al > MAX_YRES) {
        volcado_completo = 1;
        al = std::max(0, MAX_YRES - y);
    }
    const int e = x + an;
    if (al > 0) {
        lines_lo = std::min(lines_lo, y);
        lines_hi = std::max(lines_hi, y + al);
    }
    const int16_t start = int16_t(x), len = int16_t(e - x);
    for (int line = y; line < y + al; line++) {
        t_scan& s = scan[line];
        if (s.len0 == 0) {  // the usual case, without a call
            s.start0 = start;
            s.len0 = len;
        } else {
            merge_span(s, x, e);
        }
    }
}

void restore(uint8_t* dst, uint8_t* src) {
    // A rectangle equal to the whole screen enters no spans but sets volcado_completo (for
    // instance a full-screen sprite, or the screen saver's return). Restoring only the
    // spans would then leave that object's pixels on the screen in the next frame, so the
    // whole background is restored instead.
    if (volcado_completo) {
        std::memcpy(dst, src, size_t(vga_an) * size_t(vga_al));
        return;
    }
    const int lines = std::min({vga_al, MAX_YRES, lines_hi});
    for (int y = lines_lo; y < lines; y++) {
        const t_scan& s = scan[y];
        const size_t row = size_t(y) * size_t(vga_an);
        // Spans are clipped once per line: a table filled for a larger mode must not
        // reach past the current one.
        if (s.len0 > 0 && s.start0 >= 0 && s.start0 < vga_an)
            copy_span(dst + row + s.start0, src + row + s.start0,
                      size_t(std::min<int>(s.len0, vga_an - s.start0)));
        if (s.len1 > 0 && s.start1 >= 0 && s.start1 < vga_an)
            copy_span(dst + row + s.start1, src + row + s.start1,
                      size_t(std::min<int>(s.len1, vga_an - s.start1)));
    }
}
