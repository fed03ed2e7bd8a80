// Graphic records and their lookup, shared by sprite drawing and the graphics built-ins.
#pragma once

#include <cstdint>
#include <cstring>

// One graphic as the loaders leave it in memory: words 13..15 are width, height and the
// number of control points, the points (unsigned 16-bit x, y) start at byte 64 and the
// pixels follow them. Records sit at any byte offset of a file image, so words are read
// with memcpy.
struct grafico {
    uint8_t* record = nullptr;
    int an = 0, al = 0, npuntos = 0;
    uint8_t* pixels = nullptr;

    uint16_t point_x(int n) const { return read16(64 + 4 * n); }
    uint16_t point_y(int n) const { return read16(66 + 4 * n); }

  private:
    uint16_t read16(int offset) const {
        uint16_t v;
        std::memcpy(&v, record + offset, sizeof v);
        return v;
    }
};

inline int32_t read_word(const uint8_t* record, int word) {
    int32_t v;
    std::memcpy(&v, record + 4 * word, sizeof v);
    return v;
}

inline grafico graphic_at(uint8_t* record) {
    grafico gr;
    gr.record = record;
    gr.an = read_word(record, 13);
    gr.al = read_word(record, 14);
    gr.npuntos = read_word(record, 15);
    gr.pixels = record + 64 + 4 * gr.npuntos;
    return gr;
}

// The hot spot: control point 0, or the middle (rounded down) when the graphic has no
// points or point 0's x is 65535. Unsigned 16-bit values.
inline void graphic_centre(const grafico& gr, int& xg, int& yg) {
    if (gr.npuntos == 0 || gr.point_x(0) == 0xFFFF) {
        xg = gr.an / 2;
        yg = gr.al / 2;
    } else {
        xg = gr.point_x(0);
        yg = gr.point_y(0);
    }
}

// The graphic lookup, first three steps: file code (109), graphic code (110, sets max_grf)
// and loaded file (111). Returns the file's graphic table, or null after the report.
uint8_t** graphic_table(int file, int graph);
// The whole lookup, ending with the record's presence (121). Null after a report.
uint8_t* graphic_lookup(int file, int graph);
