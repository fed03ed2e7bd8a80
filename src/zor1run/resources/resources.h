// Graphics files, graphics table and fonts: the tables through which every drawing part
// reaches a graphic or a font.
#pragma once

#include <cstdint>

#include "graphics.h"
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
extern int next_map_code;
extern uint8_t* fonts[max_fonts];
extern _fnt_info f_i[max_fonts];
extern TABLAFNT* fnt;

// Sizes of the loaded images, kept for the unload built-ins (to find planes drawing from an
// image about to be freed): FPG images by file code, map images by code - 1000.
extern int g_len[max_fpgs];
extern int map_len[file0_graphics - fpg_graphics];

// The system font (font 0): 6 x 8 glyphs of code page 850.
constexpr int sysfont_glyph_table = 1356;  // byte offset of the 256 glyph records
constexpr int sysfont_pixels = 5452;       // byte offset of the glyph pixels
constexpr int sysfont_size = 17740;
extern uint8_t last_c1;  // ink colour index of the system font
void system_font();

// Clears the tables and gives file 0 its graphic table (start-up).
void init_resources();
