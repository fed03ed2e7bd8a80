// The graphics and font tables, and the system font.
#include "resources.h"

#include <cstdlib>
#include <cstring>

#include "errors.h"

t_g g[max_fpgs] = {};
int next_map_code = 1000;
uint8_t* fonts[max_fonts] = {};
_fnt_info f_i[max_fonts] = {};
TABLAFNT* fnt = nullptr;
uint8_t last_c1 = 1;
int g_len[max_fpgs] = {};
int map_len[file0_graphics - fpg_graphics] = {};

void init_resources() {
    std::memset(g, 0, sizeof g);
    g[0].grf = static_cast<uint8_t**>(std::calloc(file0_graphics, sizeof(uint8_t*)));
    if (!g[0].grf) exer(1);
    next_map_code = 1000;
    std::memset(fonts, 0, sizeof fonts);
    std::memset(g_len, 0, sizeof g_len);
    std::memset(map_len, 0, sizeof map_len);
}

// Font 0, laid out as a loaded font file: a zero header, 256 glyph records of 6 x 8
// pixels, then the pixels, one byte per pixel (1 = ink, 0 = background).
void system_font() {
    uint8_t* image = static_cast<uint8_t*>(std::calloc(sysfont_size, 1));
    if (!image) exer(1);
    for (int bit = 0; bit < 256 * 48; bit++)
        image[sysfont_pixels + bit] = (sysfont_bits[bit / 8] >> (7 - bit % 8)) & 1;
    for (int c = 0; c < 256; c++) {
        const int32_t record[4] = {6, 8, 0, sysfont_pixels + 48 * c};
        std::memcpy(image + sysfont_glyph_table + 16 * c, record, sizeof record);
    }
    std::free(fonts[0]);
    fonts[0] = image;
    last_c1 = 1;
    f_i[0] = {6, 3, 0, 8};
}
