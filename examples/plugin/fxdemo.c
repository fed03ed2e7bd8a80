/* fxdemo: the example plug-in. A game imports it with limp "fxdemo" and gets two language
 * functions; while it is loaded a hook sweeps a bright line down the screen.
 *
 *   fx_ramp(first, count)  makes palette entries first .. first + count - 1 a rainbow from
 *                          red to violet; returns how many entries it wrote
 *   fx_bars(first, count)  paints count horizontal bars into the background, in colours
 *                          first, first + 1, ...; returns the height of one bar in pixels
 *
 * Hook post_process_buffer: after each frame is drawn, a line in colour 255 and the caption
 * "PLUG-IN HOOK" move 5 rows further down the frame buffer (wrapping at the bottom).
 * The plug-in also makes colour 1 (the system font's first ink) and colour 255 white.
 *
 * Build: gcc -shared -fPIC -I src/shared -o fxdemo.so examples/plugin/fxdemo.c
 * (the build does this and puts fxdemo.so beside the example game). */
#include <string.h>

#include "zorplugin.h"

static int* stack;
static int* sp;
static int* wide;
static int* height;
static unsigned char** buffer;
static unsigned char** background;
static unsigned char* palette;
static int* set_palette;
static void (*text_out)(const char* text, int x, int y);
static int sweeps; /* frames the hook has drawn */

/* Language functions take their n arguments from stack[*sp - n + 1] .. stack[*sp] and
 * leave one result where the first one stood. */
static void fx_ramp(void) {
    int first, count, i;
    *sp -= 1;
    first = stack[*sp];
    count = stack[*sp + 1];
    if (first < 0) first = 0;
    if (count > 256 - first) count = 256 - first;
    if (count < 0) count = 0;
    for (i = 0; i < count; i++) {
        /* six sixths of the hue circle, red to violet, at 6-bit intensity */
        int h = count > 1 ? i * 300 / (count - 1) : 0; /* degrees 0 .. 300 */
        int f = (h % 60) * 63 / 60, sector = h / 60;
        int r = 0, g = 0, b = 0;
        switch (sector) {
        case 0: r = 63, g = f; break;
        case 1: r = 63 - f, g = 63; break;
        case 2: g = 63, b = f; break;
        case 3: g = 63 - f, b = 63; break;
        case 4: r = f, b = 63; break;
        default: r = 63, b = 63; break;
        }
        palette[3 * (first + i)] = (unsigned char)r;
        palette[3 * (first + i) + 1] = (unsigned char)g;
        palette[3 * (first + i) + 2] = (unsigned char)b;
    }
    *set_palette = 1; /* reload the palette in the next frame */
    stack[*sp] = count;
}

static void fx_bars(void) {
    int first, count, bar, y;
    *sp -= 1;
    first = stack[*sp];
    count = stack[*sp + 1];
    if (count < 1) count = 1;
    if (count > *height) count = *height;
    bar = *height / count;
    for (y = 0; y < *height; y++) {
        int k = y / bar < count ? y / bar : count - 1;
        memset(*background + y * *wide, (first + k) & 255, (size_t)*wide);
    }
    stack[*sp] = bar;
}

static void sweep(void) {
    int y = sweeps++ * 5 % *height;
    memset(*buffer + y * *wide, 255, (size_t)*wide);
    text_out("PLUG-IN HOOK", 4, y + 3);
}

void zormain(COMMON_PARAMS) {
    stack = (int*)ZOR_import(ZOR_STACK);
    sp = (int*)ZOR_import(ZOR_SP);
    wide = (int*)ZOR_import(ZOR_WIDE);
    height = (int*)ZOR_import(ZOR_HEIGHT);
    buffer = (unsigned char**)ZOR_import(ZOR_BUFFER);
    background = (unsigned char**)ZOR_import(ZOR_BACKGROUND);
    palette = (unsigned char*)ZOR_import(ZOR_PALETTE);
    set_palette = (int*)ZOR_import(ZOR_SET_PALETTE);
    text_out = (void (*)(const char*, int, int))ZOR_import(ZOR_TEXT_OUT);
    if (!stack || !sp || !wide || !height || !buffer || !background || !palette || !set_palette ||
        !text_out) {
        dll_error = "fxdemo: the run-time lacks an export it needs";
        return;
    }
    memset(palette + 3, 63, 3);       /* colour 1: white */
    memset(palette + 3 * 255, 63, 3); /* colour 255: white */
    *set_palette = 1;
    ZOR_export("post_process_buffer", (void*)sweep);
}

void zorlibrary(LIBRARY_PARAMS) {
    COM_export("fx_ramp", (void*)fx_ramp, 2);
    COM_export("fx_bars", (void*)fx_bars, 2);
}
