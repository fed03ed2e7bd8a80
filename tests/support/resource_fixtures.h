// Resource files built byte by byte for the loader tests: PAL, FPG, MAP and FNT images,
// written at the offsets of the file layouts, independently of the run-time's code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, size_t at, int32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void put16(Bytes& b, size_t at, int v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void append32(Bytes& b, int32_t v) { put32(b, b.size(), v); }

inline Bytes header(const char* kind, size_t size) {
    Bytes b(size, 0);
    b[0] = uint8_t(kind[0]), b[1] = uint8_t(kind[1]), b[2] = uint8_t(kind[2]);
    b[3] = 0x1A, b[4] = 0x0D, b[5] = 0x0A, b[6] = 0x00, b[7] = 0x00;
    return b;
}

// A palette whose entry c is (c % 64, (c / 4) % 64, (63 - c % 64)) plus `shift` on red.
inline Bytes palette(int shift = 0) {
    Bytes p(768);
    for (int c = 0; c < 256; c++) {
        p[3 * c] = uint8_t((c + shift) % 64);
        p[3 * c + 1] = uint8_t((c / 4) % 64);
        p[3 * c + 2] = uint8_t(63 - c % 64);
    }
    return p;
}

inline void put_palette(Bytes& b, size_t at, const Bytes& pal) {
    std::copy(pal.begin(), pal.end(), b.begin() + long(at));
}

inline Bytes pal_file(const Bytes& pal) {
    Bytes b = header("pal", 776);
    put_palette(b, 8, pal);
    return b;
}

struct Graphic {
    int32_t code;
    int32_t an, al;
    std::vector<std::pair<int, int>> points;
    Bytes pixels;  // an * al, row by row
};

// A w x h graphic whose pixel (x, y) is base + y * w + x (wrapping at 256).
inline Graphic graphic(int code, int w, int h, int base = 1,
                       std::vector<std::pair<int, int>> points = {}) {
    Graphic gr{code, w, h, std::move(points), Bytes(size_t(w) * size_t(h))};
    for (size_t i = 0; i < gr.pixels.size(); i++)
        gr.pixels[i] = uint8_t(base + int(i));
    return gr;
}

inline Bytes fpg_record(const Graphic& gr) {
    Bytes r(64, 0);
    put32(r, 0, gr.code);
    put32(r, 4, int32_t(64 + 4 * gr.points.size() + gr.pixels.size()));
    put32(r, 52, gr.an);
    put32(r, 56, gr.al);
    put32(r, 60, int32_t(gr.points.size()));
    for (auto [x, y] : gr.points) {
        put16(r, r.size(), x);
        put16(r, r.size(), y);
    }
    r.insert(r.end(), gr.pixels.begin(), gr.pixels.end());
    return r;
}

inline Bytes fpg_file(const Bytes& pal, const std::vector<Graphic>& graphics) {
    Bytes b = header("fpg", 1352);
    put_palette(b, 8, pal);
    for (const Graphic& gr : graphics) {
        Bytes r = fpg_record(gr);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

inline Bytes map_file(const Bytes& pal, const Graphic& gr) {
    Bytes b = header("map", 1394);
    put16(b, 8, gr.an);
    put16(b, 10, gr.al);
    put_palette(b, 48, pal);
    put16(b, 1392, int(gr.points.size()));
    for (auto [x, y] : gr.points) {
        put16(b, b.size(), x);
        put16(b, b.size(), y);
    }
    b.insert(b.end(), gr.pixels.begin(), gr.pixels.end());
    return b;
}

struct Glyph {
    int ch, ancho, alto, incy;
};

// A font with the given glyphs; glyph pixels follow the table, each filled with its code.
inline Bytes fnt_file(const std::vector<Glyph>& glyphs) {
    Bytes b = header("fnt", 1356 + 4096);
    put_palette(b, 8, palette());
    for (const Glyph& gl : glyphs) {
        const size_t at = 1356 + 16 * size_t(gl.ch);
        put32(b, at, gl.ancho);
        put32(b, at + 4, gl.alto);
        put32(b, at + 8, gl.incy);
        put32(b, at + 12, int32_t(b.size()));
        b.insert(b.end(), size_t(gl.ancho) * size_t(gl.alto), uint8_t(gl.ch));
    }
    return b;
}

inline void write_file(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

inline Bytes read_file(const std::string& path) { return zortest::read_bytes(path); }

}  // namespace fixtures
