// Text drawing: the registered texts, drawn into the frame buffer once per frame with
// bitmap fonts, clipped to the screen (never to regions), and the system-font printer that
// plug-ins use.
//
// A line that lies wholly inside the screen vertically is drawn with the unclipped glyph
// copy for every character but the first and last visible ones.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "inter.h"
#include "resources.h"
#include "texts.h"

namespace {

constexpr int glyph_table_offset = 1356;  // bytes from the start of a font image

// Where each anchor code puts the line's top-left corner: the part of the width and of the
// height (in halves) taken from the anchor point.
struct Anchor {
    int x_halves, y_halves;
};
constexpr Anchor anchors[9] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                               {2, 1}, {0, 2}, {1, 2}, {2, 2}};

// One font as drawing sees it.
struct Font {
    const uint8_t* image;
    const TABLAFNT* table;
    int espacio;

    // Glyph widths are 8-bit values when drawing.
    int glyph_width(uint8_t c) const { return uint8_t(table[c].ancho); }
    // How far the pen moves over c: its glyph width, or the font's space width.
    int advance(uint8_t c) const {
        const int w = glyph_width(c);
        return w ? w : espacio;
    }
};

Font font_of(int k) {
    const uint8_t* image = fonts[k];
    return {image, reinterpret_cast<const TABLAFNT*>(image + glyph_table_offset), f_i[k].espacio};
}

int64_t string_width(const Font& f, const uint8_t* s, size_t len) {
    int64_t w = 0;
    for (size_t i = 0; i < len; i++)
        w += f.advance(s[i]);
    return w;
}

// Copies the visible part of a glyph whose top-left corner is (x, y); 64-bit positions so
// a font's vertical offsets cannot overflow.
void clip_copy(const uint8_t* p, int64_t x, int64_t y, int an, int al) {
    const int64_t left = std::max<int64_t>(0, -x), top = std::max<int64_t>(0, -y);
    const int64_t right = std::max<int64_t>(0, x + an - vga_an);
    const int64_t bottom = std::max<int64_t>(0, y + al - vga_al);
    const int64_t w = an - left - right, h = al - top - bottom;
    if (w <= 0 || h <= 0) return;
    const uint8_t* src = p + top * an + left;
    uint8_t* dst = copia + (y + top) * vga_an + x + left;
    for (int64_t r = 0; r < h; r++, src += an, dst += vga_an)
        for (int64_t c = 0; c < w; c++)
            if (src[c]) dst[c] = src[c];
}

// Draws glyph c with its top at row y + incY (spaces draw nothing); `clip` chooses the
// clipped copy. The unclipped copy is still refused per glyph (not per pixel) when a
// malformed font would put the glyph outside the screen (a negative vertical offset or
// space width), so no font can make it write outside the frame buffer.
void draw_glyph(const Font& f, uint8_t c, int64_t x, int64_t y, bool clip) {
    const int w = f.glyph_width(c);
    if (w == 0) return;
    const TABLAFNT& g = f.table[c];
    const uint8_t* pixels = f.image + g.offset;
    const int64_t gy = y + g.incY;
    if (!clip && x >= 0 && x + w <= vga_an && gy >= 0 && gy + g.alto <= vga_al)
        texn(pixels, int(x), int(gy), w, g.alto);
    else
        clip_copy(pixels, x, gy, w, g.alto);
}

// Skips the leading characters that end at or left of column 0 (a space counts as such
// while the pen is at or left of 0). Returns the index of the first character to draw.
size_t skip_left(const Font& f, const uint8_t* s, size_t len, int64_t& x) {
    size_t i = 0;
    for (; i < len; i++) {
        const int w = f.advance(s[i]);
        const bool space = f.glyph_width(s[i]) == 0;
        if (x + w > 0 && !(space && x <= 0)) break;
        x += w;
    }
    return i;
}

// Draws a line whose top-left corner is (x, y) and whose line height is al.
void draw_line(const Font& f, const uint8_t* s, size_t len, int64_t x, int64_t y, int al) {
    size_t i = skip_left(f, s, len, x);
    if (y >= 0 && y + al <= vga_al) {
        if (i < len && x < 0) {
            draw_glyph(f, s[i], x, y, true);
            x += f.advance(s[i++]);
        }
        for (; i < len && x + f.advance(s[i]) <= vga_an; i++) {
            draw_glyph(f, s[i], x, y, false);
            x += f.advance(s[i]);
        }
        if (i < len && x < vga_an) draw_glyph(f, s[i], x, y, true);
    } else {
        // Cut at the top or bottom: every glyph goes through the clipped copy.
        for (; i < len && x < vga_an; i++) {
            draw_glyph(f, s[i], x, y, true);
            x += f.advance(s[i]);
        }
    }
}

// The font number of a text: the entry of `fonts` that holds its image, or -1 when the
// font has been unloaded since.
int font_number(const uint8_t* image) {
    for (int k = 0; k < max_fonts; k++)
        if (fonts[k] == image) return k;
    return -1;
}

int clamp_int(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void draw_text(t_texto& t) {
    t.an = 0;  // not refreshed on screen unless drawn
    const int k = font_number(t.font);
    if (k < 0 || !mem_ok(t.ptr)) return;

    // The characters: the game's text in place, or the variable's decimal form.
    char digits[12];
    const uint8_t* s;
    size_t len;
    if (t.tipo == 0) {
        s = reinterpret_cast<const uint8_t*>(mem + t.ptr);
        const void* end = std::memchr(s, 0, size_t(imem_max - t.ptr) * 4);
        len = end ? size_t(static_cast<const uint8_t*>(end) - s) : size_t(imem_max - t.ptr) * 4;
    } else {
        len = size_t(std::to_chars(digits, digits + sizeof digits, mem[t.ptr]).ptr - digits);
        s = reinterpret_cast<const uint8_t*>(digits);
    }

    const Font f = font_of(k);
    fnt = const_cast<TABLAFNT*>(f.table);
    const int al = f_i[k].alto;
    const int64_t an = string_width(f, s, len);

    int64_t x = t.x, y = t.y;
    if (t.centro >= 0 && t.centro <= 8) {  // other codes leave the anchor as it is
        x -= (an * anchors[t.centro].x_halves) >> 1;
        y -= (int64_t(al) * anchors[t.centro].y_halves) >> 1;
    }
    if (y >= vga_al || y + al <= 0) return;
    t.x0 = clamp_int(x);
    t.y0 = clamp_int(y);
    t.an = clamp_int(an);
    t.al = al;
    draw_line(f, s, len, x, y, al);
}

}  // namespace

void texn(const uint8_t* p, int x, int y, int an, int al) {
    uint8_t* dst = copia + int64_t(y) * vga_an + x;
    for (int r = 0; r < al; r++, p += an, dst += vga_an)
        for (int c = 0; c < an; c++)
            if (p[c]) dst[c] = p[c];
}

void texc(const uint8_t* p, int x, int y, int an, int al) { clip_copy(p, x, y, an, al); }

void pinta_textos() {
    for (t_texto& t : texto)
        if (t.font) draw_text(t);
}

void text_out(const char* str, int x0, int y) {
    if (!fonts[0] || !str) return;
    const Font f = font_of(0);
    fnt = const_cast<TABLAFNT*>(f.table);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(str);
    const size_t len = std::strlen(str);
    int64_t x = x0;
    for (size_t i = skip_left(f, s, len, x); i < len && x < vga_an; i++) {
        draw_glyph(f, s[i], x, y, true);
        x += f.advance(s[i]);
    }
}
