// Small graphics built in code for the drawing tests: graphic records registered straight
// into the graphics table, tiny target buffers and pictures written as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "regions.h"
#include "resources.h"
#include "sprites.h"

namespace gfxtest {

struct Point {
    uint16_t x, y;
};

// Pictures are rows of characters: '.' is 0, '1'..'9' and 'A'..'Z' are 1..35, any other
// character its own byte value.
inline uint8_t pixel_of(char c) {
    if (c == '.') return 0;
    if (c >= '1' && c <= '9') return uint8_t(c - '0');
    if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + 10);
    return uint8_t(c);
}
inline char char_of(uint8_t v) {
    if (v == 0) return '.';
    if (v <= 9) return char('0' + v);
    if (v <= 35) return char('A' + v - 10);
    return '?';
}

// A graphic record kept alive for the whole test: word 13 width, 14 height, 15 points,
// points from byte 64, pixels after them. Built with an odd offset in its storage, as a
// record inside a file image may be.
inline uint8_t* make_record(int an, int al, const std::vector<Point>& points,
                            const std::vector<uint8_t>& pixels) {
    static std::deque<std::vector<uint8_t>> storage;
    std::vector<uint8_t>& bytes = storage.emplace_back(1 + 64 + 4 * points.size() + pixels.size());
    uint8_t* r = bytes.data() + 1;
    const int32_t words[3] = {an, al, int32_t(points.size())};
    std::memcpy(r + 52, words, sizeof words);
    for (size_t i = 0; i < points.size(); i++)
        std::memcpy(r + 64 + 4 * i, &points[i], 4);
    if (!pixels.empty()) std::memcpy(r + 64 + 4 * points.size(), pixels.data(), pixels.size());
    return r;
}

// Rows of a picture, all of the same width.
inline uint8_t* make_graphic(const std::vector<std::string>& rows,
                             const std::vector<Point>& points = {}) {
    std::vector<uint8_t> px;
    for (const std::string& row : rows)
        for (char c : row)
            px.push_back(pixel_of(c));
    return make_record(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()), points, px);
}

// Registers a record as graphic `code` of file `file` (giving the file a table if needed).
// A picture of w x h pixels all of character c.
inline std::vector<std::string> solid(int w, int h, char c = '1') {
    return std::vector<std::string>(size_t(h), std::string(size_t(w), c));
}

inline void register_graphic(int file, int code, uint8_t* record) {
    if (!g[file].grf) {
        static std::deque<std::vector<uint8_t*>> tables;
        g[file].grf = tables.emplace_back(file == 0 ? file0_graphics : fpg_graphics).data();
    }
    g[file].grf[code] = record;
}

// A target buffer with a picture-as-text view.
struct Canvas {
    int an, al;
    std::vector<uint8_t> px;
    Canvas(int w, int h, uint8_t fill = 0) : an(w), al(h), px(size_t(w * h), fill) {}
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < al; y++) {
            std::string row;
            for (int x = 0; x < an; x++)
                row += char_of(px[size_t(y * an + x)]);
            out.push_back(row);
        }
        return out;
    }
};

inline std::string join(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

// The drawing state without a game: the tables, a ghost table and the error hook.
struct DrawingState {
    std::vector<uint8_t> ghost_table = std::vector<uint8_t>(65536);
    DrawingState() {
        init_resources();
        for (int a = 0; a < 256; a++)
            for (int b = 0; b < 256; b++)
                ghost_table[size_t(a * 256 + b)] = uint8_t(a + 2 * b);
        ghost = ghost_table.data();
        vga_an = 320, vga_al = 200;
        reset_regions();
        v_function = 0;
    }
};

}  // namespace gfxtest
