// Graphics files, graphics table and fonts: the tables through which every drawing part
// reaches a graphic or a font.
#pragma once

#include <cstdint>
#include <cstring>

#include "inter.h"
#include "sysfont.h"  // the glyphs font 0 is built from

struct t_g {
    uint8_t* fpg;   // whole file image of an FPG loaded under this code; null otherwise
    uint8_t** grf;  // graphic table indexed by graphic code; null = file code not in use
};

struct _fnt_info {
    int ancho;      // average glyph width
    int espacio;    // width of a character without glyph
    int espaciado;  // always 0
    int alto;       // line height
};

struct TABLAFNT {
    int ancho;   // glyph width, 0 = no glyph
    int alto;    // glyph height
    int incY;    // rows between the text's top and the glyph's top
    int offset;  // byte offset of the glyph's pixels in the font image
};

constexpr int file0_graphics = 2000;  // graphic codes of file 0 (maps take 1000..1999)
constexpr int fpg_graphics = 1000;    // graphic codes of files 1..63

extern t_g g[max_fpgs];
extern int max_grf;
extern int next_map_code;
extern uint8_t* fonts[max_fonts];
extern _fnt_info f_i[max_fonts];
extern TABLAFNT* fnt;

// Sizes of the loaded images, kept for the unload built-ins (to find planes drawing from an
// image about to be freed): FPG images by file code, map images by code - 1000.
extern int g_len[max_fpgs];
extern int map_len[file0_graphics - fpg_graphics];

// The graphic record: a 64-byte header, the control points, then the pixels. Records of an
// FPG sit one after another in the file image at any byte offset, so their words are read
// with these helpers rather than through int32_t pointers.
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
// The graphic's centre: control point 0, or the middle when it has none or its x is 65535.
inline void grf_centre(const uint8_t* record, int* x, int* y) {
    if (grf_npuntos(record) > 0) {
        grf_point(record, 0, x, y);
        if (*x != 0xFFFF) return;
    }
    *x = grf_an(record) / 2;
    *y = grf_al(record) / 2;
}

// The system font (font 0): 6 x 8 glyphs of code page 850.
constexpr int sysfont_glyph_table = 1356;  // byte offset of the 256 glyph records
constexpr int sysfont_pixels = 5452;       // byte offset of the glyph pixels
constexpr int sysfont_size = 17740;
extern uint8_t last_c1;  // ink colour index of the system font
void system_font();

// Clears the tables and gives file 0 its graphic table (start-up).
void init_resources();
