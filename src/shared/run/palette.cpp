// Palette fades: the active palette `dac` is the game palette `paleta` darkened or
// brightened by the current fade offsets, which step towards their targets.
#include "palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video.h"
#include "video_sdl.h"

uint8_t paleta[768];
uint8_t dac[768];
int dacout_r = 0, dacout_g = 0, dacout_b = 0;
int now_dacout_r = 64, now_dacout_g = 64, now_dacout_b = 64;
int dacout_speed = 8;
int paleta_cargada = 0;
int activar_paleta = 0;
uint8_t shown_palette[768];
void (*palette_hook)() = nullptr;

namespace {

void step_towards(int& now, int target, int step) {
    if (now < target) {
        now += step;
        if (now >= target) now = target;
    } else if (now > target) {
        now -= step;
        if (now <= target) now = target;
    }
}

}  // namespace

void set_paleta() {
    // The size of the speed, low 16 bits; taken in unsigned arithmetic so that the most
    // negative speed (whose size is 2^31, low bits 0) is not undefined.
    const uint32_t speed = uint32_t(dacout_speed);
    const int step = uint16_t(dacout_speed < 0 ? 0u - speed : speed);
    step_towards(now_dacout_r, dacout_r, step);
    step_towards(now_dacout_g, dacout_g, step);
    step_towards(now_dacout_b, dacout_b, step);
    const int offset[3] = {now_dacout_r, now_dacout_g, now_dacout_b};
    for (int i = 0; i < 768; i++) {
        int v = paleta[i] - offset[i % 3];
        dac[i] = uint8_t(v < 0 ? 0 : v > 63 ? 63 : v);
    }
    if (palette_hook) palette_hook();
}

namespace {
// True when the surface's palette holds the 256 colours. sdl12-compat (SDL 1.2 over SDL 2)
// sets them but answers 0 where SDL 1.2 answers 1, so the answer alone cannot tell.
bool palette_holds(const SDL_Surface* s, const SDL_Color* colours) {
    const SDL_Palette* p = s->format ? s->format->palette : nullptr;
    if (!p || p->ncolors < 256) return false;
    for (int i = 0; i < 256; i++)
        if (p->colors[i].r != colours[i].r || p->colors[i].g != colours[i].g ||
            p->colors[i].b != colours[i].b)
            return false;
    return true;
}
}  // namespace

// Loads the active palette into the window. Nothing reaches the window while the splash
// shows: the game's palette would spoil the picture.
// The palette is kept in shown_palette even before the window opens: the window takes it
// when it opens, and the first frames dumped before that carry it already.
void set_dac() {
    if (splashtime >= 1) return;
    for (int i = 0; i < 768; i++)
        shown_palette[i] = uint8_t(dac[i] * 4);
    if (!vga) return;
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = {shown_palette[3 * i], shown_palette[3 * i + 1], shown_palette[3 * i + 2], 0};
    if (SDL_SetPalette(vga, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256) == 0 &&
        !palette_holds(vga, colours))
        std::printf("Failed to set palette :(\n");
}

void show_colours(int first, int count, const uint8_t* rgb) {
    if (splashtime >= 1 || first < 0 || first > 255 || count <= 0) return;
    if (count > 256 - first) count = 256 - first;
    std::memcpy(&shown_palette[3 * first], rgb, 3 * size_t(count));
    if (!vga) return;
    SDL_Color colours[256];
    for (int i = 0; i < count; i++)
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
    SDL_SetPalette(vga, SDL_LOGPAL | SDL_PHYSPAL, colours, first, count);
}
