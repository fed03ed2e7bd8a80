// Several games in one process: the reset of every piece of run-time state, the jump
// budget, and a bounded headless run of an image held in memory.
//
// The reset names every global the run-time keeps between frames. A subsystem that adds
// state of its own adds it here (file-local state through a small reset routine of its own,
// as the frame cycle and the video layer have), or two games run one after the other would
// no longer behave as two separate runs: the test of this file compares them.

#include "rerun.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "archive.h"
#include "builtins.h"
#include "errors.h"
#include "framedump.h"
#include "functions.h"
#include "ghost.h"
#include "input.h"
#include "inter.h"
#include "le.h"
#include "loaders.h"
#include "openfile.h"
#include "palette.h"
#include "planes.h"
#include "random.h"
#include "regions.h"
#include "resources.h"
#include "scheduler.h"
#include "shutdown.h"
#include "sound.h"
#include "spans.h"
#include "sprites.h"
#include "startup.h"
#include "texts.h"
#include "topflc.h"
#include "video.h"
#include "zordll.h"

int64_t jump_budget = INT64_MAX;
void (*on_budget_spent)() = nullptr;

void budget_spent() {
    if (on_budget_spent) on_budget_spent();
    jump_budget = INT64_MAX;
}

namespace {

void free_loaded_files() {
    int32_t a[1];
    if (g[0].grf)
        for (int code = fpg_graphics; code < file0_graphics; code++)
            if (g[0].grf[code]) {
                a[0] = code;
                unload_map(a);
            }
    for (int file = 0; file < max_fpgs; file++)
        if (g[file].fpg) {
            a[0] = file;
            unload_fpg(a);
        }
    for (int file = 0; file < max_fpgs; file++)
        std::free(g[file].grf);
    std::memset(g, 0, sizeof g);
    for (int font = 1; font < max_fonts; font++)
        if (fonts[font]) {
            a[0] = font;
            unload_fnt(a);
        }
    std::free(fonts[0]);
    std::memset(fonts, 0, sizeof fonts);
    std::memset(f_i, 0, sizeof f_i);
    std::memset(g_len, 0, sizeof g_len);
    std::memset(map_len, 0, sizeof map_len);
    fnt = nullptr;
    next_map_code = 1000;
    last_c1 = 1;
}

}  // namespace

void reset_runtime() {
    // Loaded files first: their unload routines still look at the planes.
    free_loaded_files();
    EndFli();  // an animation still open, with its file
    for (int code = 0; code < 128; code++)
        UnloadSound(code);  // halts its channels too; codes never loaded are ignored
    std::memset(iscroll, 0, sizeof iscroll);
    std::memset(im7, 0, sizeof im7);
    snum = 0;

    // Plug-ins, their exports, language functions and hooks.
    reset_plugins();

    // Screens.
    std::free(copia);
    std::free(copia2);
    std::free(ghost);
    copia = copia2 = ghost = nullptr;
    vga_an = 320;
    vga_al = 200;

    // Interpreter memory, layout and registers.
    alloc_mem();
    iloc = iloc_pub_len = iloc_len = inicio_privadas = itxt = imem = 0;
    id_init = id_start = id_end = procesos = 0;
    datastartpos = 0;
    std::memset(exebin, 0, sizeof exebin);
    trace_program = 0;
    std::memset(pila, 0, sizeof pila);
    ip = sp = id = ide = id2 = bp = 0;
    v_function = 0;
    reloj = 0;
    fixed_reloj = 0;
    frames_run = 0;
    jump_budget = INT64_MAX;

    // Tables of the built-ins.
    std::memset(texto, 0, sizeof texto);
    reset_regions();
    std::memset(seed, 0, sizeof seed);
    clipx0 = clipx1 = clipy0 = clipy1 = 0;
    x0s = y0s = y1s = 0;
    x1s = -1;
    hacer_fade = 0;
    full[0] = 0;
    es = nullptr;
    file_len = 0;

    // Palette and transparency.
    std::memset(paleta, 0, sizeof paleta);
    std::memset(dac, 0, sizeof dac);
    std::memset(dac4, 0, sizeof dac4);
    dacout_r = dacout_g = dacout_b = 0;
    now_dacout_r = now_dacout_g = now_dacout_b = 64;
    dacout_speed = 8;
    paleta_cargada = 0;
    activar_paleta = 0;
    find_min = 65536;

    // Frame cycle, input and output.
    reset_frame_cycle();
    std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
    alt_x = 0;
    _mouse_x = _mouse_y = 0;
    reset_video();
    volcado_completo = 0;
    dump_dir.clear();
    dump_count = 0;
    dump_failed = false;
}

namespace {

struct RerunEnd {
    int status;
    bool budget;
};
void end_by_exit(int status) { throw RerunEnd{status, false}; }
void end_by_budget() { throw RerunEnd{0, true}; }

}  // namespace

RerunResult rerun_image(const uint8_t* image, size_t size, const RerunLimits& limits) {
    reset_runtime();
    options = RunOptions{};
    options.headless = options.no_splash = options.fixed_clock = true;
    fixed_clock = true;
    for (size_t w = 0; w < size_t(imem_max) && 4 * w < size; w++) {
        uint8_t b[4] = {};
        std::memcpy(b, image + 4 * w, size - 4 * w < 4 ? size - 4 * w : 4);
        mem[w] = le_i32(b);
    }
    RerunResult r;
    if (!check_header()) return r;
    r.accepted = true;

    // A game of unknown origin loads no library: a name it gives could be any library of
    // the system.
    const bool old_no_plugins = no_plugins;
    no_plugins = true;
    void (*const old_exit)(int) = exit_hook;
    void (*const old_budget)() = on_budget_spent;
    exit_hook = end_by_exit;
    on_budget_spent = end_by_budget;
    jump_budget = limits.jumps;
    try {
        inicializacion();
        while (procesos != 0 && alt_x == 0 && frames_run < limits.frames)
            mainloop();
    } catch (const RerunEnd& end) {
        r.ended = !end.budget;
        r.out_of_budget = end.budget;
        r.status = end.status;
    }
    no_plugins = old_no_plugins;
    exit_hook = old_exit;
    on_budget_spent = old_budget;
    jump_budget = INT64_MAX;
    r.frames = frames_run;
    return r;
}
