// Palette built-ins: fades (the targets that the frame cycle steps toward), palette
// rotation and the remapping of a graphic's colours through a game table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "graphics.h"
#include "inter.h"
#include "palette.h"

namespace {

constexpr int fade_default_speed = 8;
constexpr int fade_black = 64;

// A percentage (0..200, clamped) as a fade level: 100 -> 0, 0 -> 64 (black),
// 200 -> -64 (white).
int fade_level(int32_t percent) { return 64 - std::clamp<int32_t>(percent, 0, 200) * 64 / 100; }

bool fade_pending() {
    return now_dacout_r != dacout_r || now_dacout_g != dacout_g || now_dacout_b != dacout_b;
}

void set_fade_targets(int r, int g, int b, int speed) {
    dacout_r = r;
    dacout_g = g;
    dacout_b = b;
    dacout_speed = speed;
    if (fade_pending()) mem[fading] = 1;
}

}  // namespace

// fade(red, green, blue, speed): the fade runs over the next frames; result 0.
void _fade(int32_t* a) {
    set_fade_targets(fade_level(a[0]), fade_level(a[1]), fade_level(a[2]), a[3]);
    a[0] = 0;
}

void _fade_on(int32_t*) { set_fade_targets(0, 0, 0, fade_default_speed); }

// fade_off: black before it returns, stepping the palette without waiting for frames.
void _fade_off(int32_t*) {
    set_fade_targets(fade_black, fade_black, fade_black, fade_default_speed);
    while (now_dacout_r != fade_black || now_dacout_g != fade_black || now_dacout_b != fade_black) {
        set_paleta();
        set_dac();
    }
    mem[fading] = 0;
}

// roll_palette(first, count, increment): rotates entries first .. first + count - 1 of
// `paleta` by the increment. The rotation is also asked to show on the next frame (one
// palette application through activar_paleta), so a game's colour cycling is seen without
// a fade running.
void _roll_palette(int32_t* a) {
    const int64_t c = std::abs(int64_t(a[0])) % 256;
    int64_t n = std::abs(int64_t(a[1]));
    if (c + n > 256) n = 256 - c;
    if (n == 0) return;
    const int64_t shift = ((int64_t(a[2]) % n) + n) % n;
    uint8_t old[768];
    std::memcpy(old, paleta, sizeof old);
    for (int64_t x = 0; x < n; x++)
        std::memcpy(&paleta[3 * (c + (x + shift) % n)], &old[3 * (c + x)], 3);
    activar_paleta++;
}

// convert_palette(file, graph, table): every pixel p of the graphic becomes the low byte of
// table[p], a game array of 256 words that must lie after the header and below the last
// word of memory.
void _convert_palette(int32_t* a) {
    const int64_t table = a[2];
    if (table < long_header || table + 256 > imem_max - 1) e(136);
    uint8_t* record = graphic_arg(a[0], a[1]);
    const grafico gr = graphic_at(record);
    // A graphic without pixels (width or height 0, or negative in a malformed file) changes
    // nothing.
    if (gr.an <= 0 || gr.al <= 0) return;
    const int64_t count = int64_t(gr.an) * gr.al;
    for (int64_t k = 0; k < count; k++)
        gr.pixels[k] = uint8_t(mem[table + gr.pixels[k]]);
}
