// Loading palettes (PAL), graphics packs (FPG), maps (MAP) and fonts (FNT), and the palette
// switch that a loaded file can bring.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources.h"

// File layouts.
constexpr int res_header = 8;      // "pal"/"fpg"/"map"/"fnt", 1A 0D 0A 00, one free byte
constexpr int pal_palette = 8;     // palette offset in PAL, FPG and FNT files
constexpr int map_palette = 48;    // palette offset in MAP files
constexpr int pal_read = 1352;     // bytes load_pal reads
constexpr int fpg_records = 1352;  // first graphic record of an FPG
constexpr int map_width = 8, map_height = 10, map_npuntos = 1392, map_points = 1394;
constexpr int map_record = 1330;  // a map's graphic record starts this far into its image
constexpr int fnt_table = 1356;   // 256 glyph records of four int32
constexpr int fnt_min = fnt_table + 256 * 16;
constexpr int max_graphic_side = 32768;
constexpr int max_maps = file0_graphics - fpg_graphics;

extern int hacer_fade;  // a palette switch faded out; a fade-in is due

enum class ResKind { pal, fpg, map, fnt };
// True when the first seven bytes of `p` are the header of `kind`.
bool res_magic(const uint8_t* p, size_t len, ResKind kind);

// Checks of a whole file image: 0 when every size in it fits the image, else the error
// number its loader reports. Nothing outside [p, p + len) is read.
int check_pal_image(const uint8_t* p, size_t len, size_t* palette_offset);
int check_fpg_image(const uint8_t* p, size_t len);
int check_map_image(const uint8_t* p, size_t len);
int check_fnt_image(const uint8_t* p, size_t len);

// The steps after a check: entering an FPG's records in a graphic table of 1000 entries,
// turning a map image into a graphic record (returns the record), a font's metrics.
void enter_fpg(uint8_t** table, uint8_t* image, size_t len);
uint8_t* map_to_record(uint8_t* image);
_fnt_info font_metrics(const uint8_t* image);

// Palette switch to the 768 bytes at `pal` (nothing happens when they equal `paleta`).
void palette_switch(const uint8_t* pal);
// Makes `paleta` current: plug-in hook, dac, transparency table, system font colours, output.
void nueva_paleta();
