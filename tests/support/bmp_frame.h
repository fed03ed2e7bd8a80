// Dumped frames read back in tests: the 8-bit BMP files of --dump-frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "run.h"

namespace zortest {

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> palette;  // 256 x (r, g, b), 8-bit
    std::vector<uint8_t> pixels;   // rows top to bottom
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
    std::vector<uint8_t> rgb(int c) const {
        return {palette[3 * size_t(c)], palette[3 * size_t(c) + 1], palette[3 * size_t(c) + 2]};
    }
    int count(uint8_t c) const {  // pixels of colour c
        int n = 0;
        for (uint8_t p : pixels)
            n += p == c;
        return n;
    }
    // Pixels of the rectangle whose colour index lies in lo..hi.
    int count(int x0, int y0, int x1, int y1, int lo, int hi) const {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += at(x, y) >= lo && at(x, y) <= hi;
        return n;
    }
    int brightness() const {  // sum of the palette's components
        int s = 0;
        for (uint8_t v : palette)
            s += v;
        return s;
    }
};

// The frame in `path`; empty (w = h = 0) when it is not a whole 8-bit BMP file.
inline Frame read_frame(const std::string& path) {
    const std::string b = read_file(path);
    if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M') return Frame{};
    auto u32 = [&](size_t o) {
        uint32_t v;
        std::memcpy(&v, &b[o], 4);
        return v;
    };
    Frame f;
    const uint32_t offset = u32(10);
    f.w = int(u32(18));
    f.h = int(u32(22));
    if (f.w <= 0 || f.h <= 0 || f.w > 8192 || f.h > 8192) return Frame{};
    for (int i = 0; i < 256; i++)
        for (int c : {2, 1, 0})
            f.palette.push_back(uint8_t(b[54 + 4 * size_t(i) + size_t(c)]));
    const size_t row = (size_t(f.w) + 3) / 4 * 4;
    if (b.size() < offset + row * size_t(f.h)) return Frame{};
    f.pixels.resize(size_t(f.w) * size_t(f.h));
    for (int y = 0; y < f.h; y++)
        std::memcpy(&f.pixels[size_t(y) * size_t(f.w)], &b[offset + size_t(f.h - 1 - y) * row],
                    size_t(f.w));
    return f;
}

}  // namespace zortest
