// Animation built-ins: the game's side of the animation player. Frames are decoded into the
// background, which the frame cycle then shows like any other background.
#include <cstdint>

#include "builtins.h"
#include "errors.h"
#include "inter.h"
#include "openfile.h"
#include "spans.h"
#include "topflc.h"

// start_fli(name, x, y): opens the animation found by the resource search; the result is
// its number of frames. x and y are accepted and not used: animations play at the top
// left corner of the background.
void start_fli(int32_t* a) {
    FILE* f = open_game_file(a[0]);
    if (!f) {
        a[0] = 0;
        e(147);
    }
    // The stream the search found is the one played (the path it was found under is the
    // one printed), rather than a second search for the same file.
    a[0] = StartFLI(f, full, copia2, vga_an, vga_al, a[1], a[2]);
    if (a[0] == 0) e(130);
}

// frame_fli(): the number of the frame now in the background; 0 when there is none (past
// the last frame, a corrupt frame, or no animation open).
void frame_fli(int32_t* a) {
    a[0] = Nextframe();
    // A decoded frame changed the whole background: the whole screen is restored from it.
    if (flc.drawn) volcado_parcial(0, 0, vga_an, vga_al);
}

void end_fli(int32_t*) { EndFli(); }

// Accepted and without effect.
void reset_fli(int32_t*) {}
