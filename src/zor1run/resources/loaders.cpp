// The loaders of palettes, graphics packs, maps and fonts, their unload built-ins and the
// palette switch.
//
// Every file is outside input: what its format uses of it (found from its headers, never
// more than the file holds) is read and checked before anything uses it. A file whose sizes
// do not fit its image (an FPG record whose length is 0, negative or runs past the end, a
// MAP shorter than its points and pixels, a glyph outside the font image, a PAL shorter
// than its palette, a graphic of width or height 0 or over 32768) is rejected with its
// loader's invalid-file error (103, 106, 144, 115), or with 153 for a graphic whose size is
// outside 1 x 1 to 32768 x 32768.
#include "loaders.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "ghost.h"
#include "inter.h"
#include "le.h"
#include "mode7.h"
#include "openfile.h"
#include "palette.h"
#include "planes.h"
#include "scroll.h"
#include "zordll.h"

int hacer_fade = 0;

namespace {

constexpr char magic[4][8] = {"pal\x1A\r\n", "fpg\x1A\r\n", "map\x1A\r\n", "fnt\x1A\r\n"};

bool side_ok(int64_t v) { return v >= 1 && v <= max_graphic_side; }

// The loaders' hooks take the image and its length.
using FileHook = void (*)(uint8_t* image, int len);
void call_hook(ZorHook hook, uint8_t* image, int len) {
    if (hook) reinterpret_cast<FileHook>(hook)(image, len);
}

// The size of the file behind `f` (on disk or an archive member); 0 when it cannot be told.
int64_t stream_size(FILE* f) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return std::max(size, 0L);
}

// Reads `n` bytes at `at`; false when the file does not hold them.
bool read_at(FILE* f, int64_t at, uint8_t* out, size_t n) {
    return std::fseek(f, long(at), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// How many bytes of a file of `size` bytes its loader reads: what the format uses, found
// from its headers alone, when the file holds all of it; else just the header part, which
// the image check then refuses. Bytes past what the format uses are never read, so a huge
// file costs what its headers claim, and a claim larger than the file costs nothing.
using UsedBytes = int64_t (*)(FILE* f, int64_t size);

// FPG: the records one after the other, up to the first code outside 1 to 999. A record
// whose length does not fit the file is read up to its header, for the check to refuse.
int64_t fpg_used(FILE* f, int64_t size) {
    int64_t off = fpg_records;
    uint8_t r[grf_header];
    while (off + 4 <= size && read_at(f, off, r, 4)) {
        const int32_t code = le_i32(r);
        if (code < 1 || code >= fpg_graphics) return off;  // the end of the records
        if (size - off < grf_header || !read_at(f, off, r, grf_header)) break;
        const int64_t length = le_i32(r + 4);
        if (length <= 0 || length > size - off) break;
        off += length;
    }
    return std::min(size, off + grf_header);
}

// MAP: the header, the control points and the pixels.
int64_t map_used(FILE* f, int64_t size) {
    uint8_t h[map_points];
    if (size < map_points || !read_at(f, 0, h, sizeof h)) return size;
    const int64_t need = map_points + 4 * int64_t(le_u16(h + map_npuntos)) +
                         int64_t(le_u16(h + map_width)) * le_u16(h + map_height);
    return need <= size ? need : map_points;
}

// FNT: the glyph table and the furthest glyph's pixels.
int64_t fnt_used(FILE* f, int64_t size) {
    static uint8_t h[fnt_min];
    if (size < fnt_min || !read_at(f, 0, h, sizeof h)) return size;
    int64_t need = fnt_min;
    for (int c = 0; c < 256; c++) {
        const uint8_t* t = h + fnt_table + 16 * c;
        const int64_t ancho = le_i32(t), alto = le_i32(t + 4), offset = le_i32(t + 12);
        if (ancho > 0 && alto > 0 && offset >= 0) need = std::max(need, offset + ancho * alto);
    }
    return need <= size ? need : fnt_min;
}

// Reads the part of `f` that `used` gives and closes it. Null when memory fails. A part too
// large for a length (over 2 GiB) is cut to the file's header, which the checks refuse.
uint8_t* read_used(FILE* f, UsedBytes used, int* len) {
    const int64_t size = stream_size(f);
    int64_t n = used(f, size);
    if (n > INT_MAX) n = std::min<int64_t>(size, res_header);
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size_t(n) + 1));
    if (image) {
        *len = 0;
        if (std::fseek(f, 0, SEEK_SET) == 0) *len = int(std::fread(image, 1, size_t(n), f));
    }
    std::fclose(f);
    es = nullptr;
    file_len = image ? *len : 0;
    return image;
}

// The loading steps the graphics pack, map and font loaders share: open the game's file
// name (error `not_found`), read what the format uses of it (100 when memory fails), check
// its magic (`invalid`), let a plug-in hook see it, then check the whole image. Returns the
// image, or null after reporting.
using ImageCheck = int (*)(const uint8_t* p, size_t len);
uint8_t* load_checked(int32_t name, ResKind kind, int not_found, int invalid, ZorHook hook,
                      UsedBytes used, ImageCheck check, int* len) {
    FILE* f = open_game_file(name);
    if (!f) e(not_found);
    uint8_t* image = read_used(f, used, len);
    if (!image) e(100);
    int err = res_magic(image, size_t(*len), kind) ? 0 : invalid;
    if (!err) {
        call_hook(hook, image, *len);
        err = check(image, size_t(*len));
    }
    if (err) {
        std::free(image);
        e(err);
    }
    return image;
}

// Scroll and mode 7 planes keep pointers to the graphics they draw. Before an image is freed
// every plane drawing from it is stopped, so that no plane reads freed memory; a plane
// stops as stop_scroll or stop_mode7 stops it, taking the processes that lived only in it.
void stop_planes_using(const uint8_t* image, size_t len) {
    auto inside = [&](const uint8_t* p) { return p && p >= image && p < image + len; };
    for (int n = 0; n < 10; n++)
        if (inside(iscroll[n].map1) || inside(iscroll[n].map2)) stop_scroll_plane(n);
    for (int n = 0; n < 10; n++)
        if (inside(im7[n].map) || inside(im7[n].ext)) stop_m7(n);
}

// The 12,288 pixels of the system font's 256 glyphs of 6 x 8.
constexpr int sysfont_pixel_count = 256 * 48;

// Ink of the system font to the palette's white, with a black shadow to its right.
void recolour_system_font() {
    const uint8_t c0 = find_color(0, 0, 0);
    const uint8_t c1 = find_color(63, 63, 63);
    if (fonts[0]) {
        uint8_t* p = fonts[0] + sysfont_pixels;
        for (int k = 0; k < sysfont_pixel_count; k++) {
            if (p[k] != last_c1) continue;
            p[k] = c1;
            if (k % 8 != 7 && p[k + 1] != last_c1) p[k + 1] = c0;
        }
    }
    last_c1 = c1;
}

}  // namespace

bool res_magic(const uint8_t* p, size_t len, ResKind kind) {
    return len >= res_header && std::memcmp(p, magic[int(kind)], 7) == 0;
}

int check_pal_image(const uint8_t* p, size_t len, size_t* palette_offset) {
    struct Kind {
        ResKind kind;
        size_t offset;
    };
    static constexpr Kind kinds[] = {{ResKind::pal, pal_palette},
                                     {ResKind::fpg, pal_palette},
                                     {ResKind::fnt, pal_palette},
                                     {ResKind::map, map_palette}};
    for (const Kind& k : kinds)
        if (res_magic(p, len, k.kind)) {
            *palette_offset = k.offset;
            return len >= k.offset + 768 ? 0 : 103;
        }
    return 103;
}

int check_fpg_image(const uint8_t* p, size_t len) {
    if (!res_magic(p, len, ResKind::fpg) || len < size_t(fpg_records)) return 106;
    size_t off = fpg_records;
    while (off < len) {
        if (len - off < 4) return 106;
        const int32_t code = le_i32(p + off);
        if (code < 1 || code >= fpg_graphics) break;  // the end of the records
        if (len - off < size_t(grf_header)) return 106;
        const uint8_t* r = p + off;
        const int64_t length = le_i32(r + 4), an = le_i32(r + 4 * grf_word_an),
                      al = le_i32(r + 4 * grf_word_al), n = le_i32(r + 4 * grf_word_npuntos);
        if (length <= 0 || uint64_t(length) > len - off) return 106;
        if (!side_ok(an) || !side_ok(al)) return 153;
        if (n < 0 || grf_header + 4 * n + an * al > length) return 106;
        off += size_t(length);
    }
    return 0;
}

int check_map_image(const uint8_t* p, size_t len) {
    if (!res_magic(p, len, ResKind::map) || len < size_t(map_points)) return 144;
    const int64_t an = le_u16(p + map_width), al = le_u16(p + map_height),
                  n = le_u16(p + map_npuntos);
    if (!side_ok(an) || !side_ok(al)) return 153;
    if (map_points + 4 * n + an * al > int64_t(len)) return 144;
    return 0;
}

int check_fnt_image(const uint8_t* p, size_t len) {
    if (!res_magic(p, len, ResKind::fnt) || len < size_t(fnt_min)) return 115;
    for (int c = 0; c < 256; c++) {
        const uint8_t* t = p + fnt_table + 16 * c;
        const int64_t ancho = le_i32(t), alto = le_i32(t + 4), incy = le_i32(t + 8),
                      offset = le_i32(t + 12);
        if (ancho < 0) return 115;
        if (ancho == 0) continue;  // no glyph: nothing of it is drawn
        if (!side_ok(ancho) || !side_ok(alto) || incy < 0 || incy > max_graphic_side) return 115;
        if (offset < 0 || offset + ancho * alto > int64_t(len)) return 115;
    }
    return 0;
}

void enter_fpg(uint8_t** table, uint8_t* image, size_t len) {
    size_t off = fpg_records;
    while (off < len) {
        const int32_t code = le_i32(image + off);
        if (code < 1 || code >= fpg_graphics) break;
        table[code] = image + off;  // a later record with the same code replaces this one
        off += size_t(le_i32(image + off + 4));
    }
}

uint8_t* map_to_record(uint8_t* image) {
    uint8_t* record = image + map_record;
    set_grf_word(record, grf_word_an, le_u16(image + map_width));
    set_grf_word(record, grf_word_al, le_u16(image + map_height));
    set_grf_word(record, grf_word_npuntos, le_u16(image + map_npuntos));
    return record;
}

// A font without any glyph has average width 0 (and so draws nothing); the line height is
// the lowest glyph bottom over every entry, kept within 0 to 65536.
_fnt_info font_metrics(const uint8_t* image) {
    int64_t s = 0, c = 0, h = 0;
    for (int k = 0; k < 256; k++) {
        const uint8_t* t = image + fnt_table + 16 * k;
        const int64_t ancho = le_i32(t), bottom = int64_t(le_i32(t + 4)) + le_i32(t + 8);
        if (ancho != 0) s += ancho, c++;
        if (bottom > h) h = bottom;
    }
    if (h > 2 * max_graphic_side) h = 2 * max_graphic_side;
    const int ancho = c ? int(s / c) : 0;
    return {ancho, ancho / 2, 0, int(h)};
}

void nueva_paleta() {
    if (process_palette) process_palette();
    std::memcpy(dac, paleta, sizeof dac);
    init_ghost();
    crear_ghost();
    recolour_system_font();
    set_paleta();
    if (hacer_fade) {
        hacer_fade = 0;
        _fade_on(nullptr);
    }
}

void palette_switch(const uint8_t* pal) {
    if (std::memcmp(pal, paleta, sizeof paleta) != 0) {
        // Unless the screen is already (nearly) black, fade out before the colours change.
        if (dacout_r <= 62 || dacout_g <= 62 || dacout_b <= 62) {
            hacer_fade = 1;
            _fade_off(nullptr);
        }
        std::memcpy(paleta, pal, sizeof paleta);
        nueva_paleta();
    }
    paleta_cargada = 1;
}

// ---------------------------------------------------------------------------------------
// Built-ins
// ---------------------------------------------------------------------------------------

void load_pal(int32_t* a) {
    const int32_t name = a[0];
    a[0] = 0;
    FILE* f = open_game_file(name);
    if (!f) e(102);
    uint8_t buf[pal_read];
    const size_t got = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    size_t offset = 0;
    if (int err = check_pal_image(buf, got, &offset)) e(err);
    palette_switch(buf + offset);
    a[0] = 1;
}

void load_fpg(int32_t* a) {
    const int32_t name = a[0];
    a[0] = 0;
    int n = 0;
    while (n < max_fpgs && g[n].fpg)
        n++;
    if (n == max_fpgs) e(104);
    uint8_t** table =
        n == 0 ? g[0].grf : static_cast<uint8_t**>(std::malloc(fpg_graphics * sizeof(uint8_t*)));
    if (!table) e(100);
    std::memset(table, 0, fpg_graphics * sizeof(uint8_t*));  // file 0 keeps its maps
    auto drop_table = [&] {
        if (n != 0) std::free(table);
    };
    int len = 0;
    uint8_t* image =
        load_checked(name, ResKind::fpg, 105, 106, process_fpg, fpg_used, check_fpg_image, &len);
    if (!image) return drop_table();
    g[n].fpg = image;
    g_len[n] = len;
    if (!paleta_cargada) palette_switch(image + pal_palette);
    g[n].grf = table;
    enter_fpg(table, image, size_t(len));
    a[0] = n;
}

// More than 1000 maps in one run: file 0's table has no room, error 100 (out of memory).
void load_map(int32_t* a) {
    const int32_t name = a[0];
    a[0] = 0;
    if (next_map_code >= file0_graphics) e(100);
    int len = 0;
    uint8_t* image =
        load_checked(name, ResKind::map, 143, 144, process_map, map_used, check_map_image, &len);
    if (!image) return;
    if (!paleta_cargada) palette_switch(image + map_palette);
    g[0].grf[next_map_code] = map_to_record(image);
    map_len[next_map_code - fpg_graphics] = len;
    a[0] = next_map_code++;
}

void load_fnt(int32_t* a) {
    const int32_t name = a[0];
    a[0] = 0;
    int font = 1;
    while (font < max_fonts && fonts[font])
        font++;
    if (font == max_fonts) e(113);
    int len = 0;
    uint8_t* image =
        load_checked(name, ResKind::fnt, 114, 115, process_fnt, fnt_used, check_fnt_image, &len);
    if (!image) return;
    fonts[font] = image;
    fnt = reinterpret_cast<TABLAFNT*>(image + fnt_table);
    f_i[font] = font_metrics(image);
    a[0] = font;
}

void unload_fpg(int32_t* a) {
    const int32_t file = a[0];
    a[0] = 0;
    if (file < 0 || file >= max_fpgs || !g[file].fpg) e(109);
    stop_planes_using(g[file].fpg, size_t(g_len[file]));
    std::free(g[file].fpg);
    g[file].fpg = nullptr;
    g_len[file] = 0;
    if (!g[file].grf) return;
    if (file != 0) {
        std::free(g[file].grf);
        g[file].grf = nullptr;
    } else {
        std::memset(g[0].grf, 0, fpg_graphics * sizeof(uint8_t*));  // maps stay
    }
}

void unload_map(int32_t* a) {
    const int32_t code = a[0];
    if (code < fpg_graphics || code >= file0_graphics || !g[0].grf || !g[0].grf[code]) return;
    uint8_t* image = g[0].grf[code] - map_record;
    stop_planes_using(image, size_t(map_len[code - fpg_graphics]));
    std::free(image);
    g[0].grf[code] = nullptr;
    map_len[code - fpg_graphics] = 0;
}

void unload_fnt(int32_t* a) {
    const int32_t font = a[0];
    if (font < 1 || font >= max_fonts || !fonts[font]) return;
    if (reinterpret_cast<uint8_t*>(fnt) == fonts[font] + fnt_table) fnt = nullptr;
    std::free(fonts[font]);
    fonts[font] = nullptr;
}
