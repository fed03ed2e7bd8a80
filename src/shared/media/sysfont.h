// The system font: 256 glyphs of code page 850, 6 x 8 pixels each, and the one routine
// that draws text with them into a picture (the splash, the error report's window). The
// interpreter builds font 0 of the games from the same glyphs.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int sysfont_w = 6, sysfont_h = 8;

// One bit stream, most significant bit first: 48 bits per character in character order,
// 8 rows of 6 bits, top row first. A set bit is an ink pixel (sysfont_data.cpp).
extern const uint8_t sysfont_bits[1536];

// True when pixel (col, row) of character `code` is ink in `glyphs`, packed as sysfont_bits.
inline bool sysfont_ink(const uint8_t* glyphs, int code, int col, int row) {
    const int bit = code * 48 + row * sysfont_w + col;
    return (glyphs[bit / 8] >> (7 - bit % 8)) & 1;
}

// Draws code page 850 `text` with its top-left corner at (x, y) of the w x h picture
// `target` (rows back to back), each glyph pixel as a k x k block of `ink`. Pixels outside
// the picture are left out.
template <typename Pixel>
void draw_sysfont_text(Pixel* target, int w, int h, const uint8_t* glyphs, std::string_view text,
                       int x, int y, int k, Pixel ink) {
    for (size_t c = 0; c < text.size(); c++) {
        const int code = uint8_t(text[c]);
        for (int row = 0; row < sysfont_h; row++)
            for (int col = 0; col < sysfont_w; col++) {
                if (!sysfont_ink(glyphs, code, col, row)) continue;
                const int x0 = x + (int(c) * sysfont_w + col) * k;
                for (int dy = 0; dy < k; dy++) {
                    const int Y = y + row * k + dy;
                    if (Y < 0 || Y >= h) continue;
                    for (int dx = 0; dx < k; dx++)
                        if (x0 + dx >= 0 && x0 + dx < w)
                            target[size_t(Y) * size_t(w) + size_t(x0 + dx)] = ink;
                }
            }
    }
}
