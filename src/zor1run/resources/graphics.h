// Graphic records: the one reader of their words, the lookup of a graphic by file and code,
// and the choice of a graphic from a process's view table. Shared by the sprite drawers,
// the planes, collision and the graphics built-ins.
#pragma once

#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------
// The record: a 64-byte header (words 13..15 are width, height and the number of control
// points), the control points (unsigned 16-bit x, y), then the pixels. Records of an FPG
// sit one after another in the file image at any byte offset, so their words are read
// with memcpy rather than through int32_t pointers.
// ---------------------------------------------------------------------------------------

constexpr int grf_header = 64;  // bytes before the control points
constexpr int grf_word_an = 13;
constexpr int grf_word_al = 14;
constexpr int grf_word_npuntos = 15;
inline int32_t grf_word(const uint8_t* record, int word) {
    int32_t v;
    std::memcpy(&v, record + 4 * word, 4);
    return v;
}
inline void set_grf_word(uint8_t* record, int word, int32_t v) {
    std::memcpy(record + 4 * word, &v, 4);
}
inline int grf_an(const uint8_t* record) { return grf_word(record, grf_word_an); }
inline int grf_al(const uint8_t* record) { return grf_word(record, grf_word_al); }
inline int grf_npuntos(const uint8_t* record) { return grf_word(record, grf_word_npuntos); }
// Control point `k` (0 <= k < npuntos): unsigned 16-bit x and y.
inline void grf_point(const uint8_t* record, int k, int* x, int* y) {
    const uint8_t* p = record + grf_header + 4 * k;
    *x = p[0] | p[1] << 8;
    *y = p[2] | p[3] << 8;
}
inline uint8_t* grf_pixels(uint8_t* record) {
    return record + grf_header + 4 * grf_npuntos(record);
}
// The graphic's centre (its hot spot): control point 0, or the middle (rounded down) when
// it has no points or point 0's x is 65535.
inline void grf_centre(const uint8_t* record, int* x, int* y) {
    if (grf_npuntos(record) > 0) {
        grf_point(record, 0, x, y);
        if (*x != 0xFFFF) return;
    }
    *x = grf_an(record) / 2;
    *y = grf_al(record) / 2;
}

// A record's header read once, for the drawers that use its fields many times.
struct grafico {
    uint8_t* record = nullptr;
    int an = 0, al = 0, npuntos = 0;
    uint8_t* pixels = nullptr;

    uint16_t point_x(int n) const { return point(n).x; }
    uint16_t point_y(int n) const { return point(n).y; }

  private:
    struct xy {
        uint16_t x, y;
    };
    xy point(int n) const {
        int x, y;
        grf_point(record, n, &x, &y);
        return {uint16_t(x), uint16_t(y)};
    }
};

inline grafico graphic_at(uint8_t* record) {
    grafico gr;
    gr.record = record;
    gr.an = grf_an(record);
    gr.al = grf_al(record);
    gr.npuntos = grf_npuntos(record);
    gr.pixels = grf_pixels(record);
    return gr;
}

inline void graphic_centre(const grafico& gr, int& xg, int& yg) { grf_centre(gr.record, &xg, &yg); }

// ---------------------------------------------------------------------------------------
// The lookup. Its errors are numbered in the order it checks them, so that of two lookups
// the first failure is the smaller number.
// ---------------------------------------------------------------------------------------

constexpr int err_file_code = 109;      // the file code is not 0..63
constexpr int err_graphic_code = 110;   // the code is not 1..1999 (file 0) or 1..999
constexpr int err_file_unloaded = 111;  // nothing is loaded under the file code
constexpr int err_no_graphic = 121;     // no graphic under the code

// Looks up graphic `graph` of file `file`: 0 with `record` set, or the error the lookup
// fails with (`record` null). The caller decides whether to report it.
int find_graphic(int file, int graph, uint8_t*& record);
// The two graphics of a scroll or mode 7 plane, either of which may be absent: code 0, or a
// code without a graphic, leaves its record null. Returns the lookup's first failure of the
// file and code checks (109, 110, 111), 0 when both codes are good.
int find_plane_graphics(int file, int first, int second, uint8_t*& first_record,
                        uint8_t*& second_record);
// The first of two lookups' failures (0 when both succeeded).
inline int first_failure(int a, int b) { return a == 0 ? b : b == 0 ? a : a < b ? a : b; }

// ---------------------------------------------------------------------------------------
// View tables: word 0 the number of views m (1..256), then one graphic code per view; a
// negative code shows its graphic mirrored horizontally. The angle only chooses the view.
// ---------------------------------------------------------------------------------------

struct view_choice {
    int32_t graph;  // the code's absolute value; the most negative code stays negative
    bool mirrored;  // the code was negative
};

// The view of `turn` (0 <= turn < full, where `full` is one whole turn in the caller's
// units) in the table at mem[table]. False when the table lies outside mem or its count is
// not 1..256: the process then shows nothing.
bool choose_view(int32_t table, int64_t turn, int64_t full, view_choice& out);
// The drawers' choice for the process block at `p`: as choose_view with its _XGraph, and
// the choice written back: _Graph, and bit 0 of _Flags with the bits above 7 cleared.
// False, with nothing written, when the process shows nothing.
bool take_view(int32_t* p, int64_t turn, int64_t full);
