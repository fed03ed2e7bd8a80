// The frame cycle around the slices: frame start (screen saver, removal of killed
// processes, fade step, timers, frame rate, input, pacing), the choice of the next process,
// and frame end (hooks, restore, depth-ordered drawing, presentation, box marking).

#include "scheduler.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "functions.h"
#include "graphics.h"
#include "host.h"
#include "input.h"
#include "inter.h"
#include "located.h"
#include "palette.h"
#include "planes.h"
#include "platform.h"
#include "processes.h"
#include "spans.h"
#include "sprites.h"
#include "texts.h"
#include "turn_order.h"
#include "video.h"
#include "zordll.h"

void (*draw_trace)(int what) = nullptr;

double ireloj = 5.5;
double freloj = 5.5;
int max_saltos = 0, saltar_volcado = 0, volcados_saltados = 0, ultimo_reloj = 0;
float ffps = 18.2f;
int id_old = 0;
int old_dump_type = 0, old_restore_type = 0;

int ss_status = 1, ss_time = 3000, ss_time_counter = 0, ss_exit = 0;
int key_check = 0, mou_check = 0, joy_check = 0;
int last_key_check = 0, last_mou_check = 0, last_joy_check = 0;

namespace {

int pointer_x0 = 0, pointer_y0 = 0, pointer_x1 = -1, pointer_y1 = 0;  // pointer box

int count_keys() {
    int n = 0;
    for (uint8_t k : kbdFLAGS)
        n += k != 0;
    return n;
}
// Activity sums over words that games write: they wrap instead of overflowing.
int wrap_sum(std::initializer_list<int32_t> words) {
    uint32_t sum = 0;
    for (int32_t w : words)
        sum += uint32_t(w);
    return int32_t(sum);
}
int mouse_sum() { return wrap_sum({mouse->x, mouse->y, mouse->left, mouse->right, mouse->middle}); }
int joy_sum() {
    return wrap_sum({joy->button1, joy->button2, joy->left, joy->right, joy->up, joy->down});
}

// Joystick activity counts for the screen saver when the game turned the joystick on, or
// when a player's joystick feeds the record.
bool joy_watched() { return mem[joy_status] != 0 || joystick_present(); }

// Runs the screen saver of a plug-in until any input differs from the last frame start.
void screen_saver() {
    if (ss_init) ss_init();
    ss_exit = 0;
    while (ss_exit == 0) {
        key_check = count_keys();
        if (key_check != last_key_check) ss_exit = 1;
        readmouse();
        mou_check = mouse_sum();
        if (mou_check != last_mou_check) ss_exit = 1;
        if (joy_watched()) {
            read_joy();
            joy_check = joy_sum();
            if (joy_check != last_joy_check) ss_exit = 3;
        }
        ss_frame();
        volcado_completo = 1;
        volcado(copia);
    }
    if (ss_end) ss_end();
    std::memcpy(copia, copia2, size_t(vga_an) * size_t(vga_al));
    volcado_parcial(0, 0, vga_an, vga_al);
    ss_time_counter = get_reloj() + ss_time;
}

// Records activity for the screen saver: any change restarts its countdown.
void note_activity(int& check, int& last, int value) {
    check = value;
    if (check != last) {
        last = check;
        ss_time_counter = get_reloj() + ss_time;
    }
}

bool covers_screen(const _iscroll& s) {
    return s.on && s.x == 0 && s.y == 0 && s.an == vga_an && s.al == vga_al;
}

// Marks the inclusive box x0..x1, y0..y1. The edges of a process's box are locals that a
// game can overwrite, so the size is computed without overflow.
void mark_box(int x0, int y0, int x1, int y1) {
    auto size = [](int a, int b) {
        int64_t n = int64_t(b) - a + 1;
        return int(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
    };
    volcado_parcial(x0, y0, size(x0, x1), size(y0, y1));
}

void mark_boxes() {
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (mem[i + _x1] != -1) mark_box(mem[i + _x0], mem[i + _y0], mem[i + _x1], mem[i + _y1]);
    // Every mode 7 window, then every scroll window: a line keeps two spans, so the order
    // of the marks decides which span a third one joins.
    for (const _im7& m : im7)
        if (m.on) volcado_parcial(m.x, m.y, m.an, m.al);
    for (const _iscroll& s : iscroll)
        if (s.on) volcado_parcial(s.x, s.y, s.an, s.al);
    if (pointer_x1 != -1) mark_box(pointer_x0, pointer_y0, pointer_x1, pointer_y1);
    for (const t_texto& t : texto)
        if (t.font && t.an != 0) volcado_parcial(t.x0, t.y0, t.an, t.al);
}

// The deepest process not drawn yet, by scanning every block: the first one found wins
// a tie. The depth list gives the same answer without the scan.
int deepest_by_scan(int& max) {
    int which = 0;
    for (int i = id_start; i <= id_end; i += iloc_len) {
        int status = mem[i + _Status];
        if ((status == status_alive || status == status_frozen) && mem[i + _Ctype] == 0 &&
            mem[i + _Executed] == 0 && mem[i + _Z] > max) {
            max = mem[i + _Z];
            which = i;
        }
    }
    return which;
}

// Draws everything back to front: the deepest object first; on equal depth the pointer,
// then texts, scroll planes, mode 7 planes and processes, in that order.
void draw_by_depth() {
    enum Kind { none, process, mode7, scrollp, texts, pointer };
    bool texts_drawn = false, pointer_drawn = false;
    // Plug-in hooks could change blocks while drawing: then every pick scans.
    bool listed = turn_order_usable() && !putsprite && !post_process_scroll && !post_process_m7;
    if (listed) depth_order_build();
    for (;;) {
        int max = INT_MIN;
        Kind kind = none;
        int which = 0;
        if (listed) {
            int slot = 0, z = 0;
            const int found = depth_order_head(slot, z);
            if (found == 1) {
                max = z;
                kind = process;
                which = slot;
            } else if (found < 0) {
                listed = false;
            }
        }
        if (!listed) {
            which = deepest_by_scan(max);
            if (which != 0) kind = process;
        }
        if (draw_trace) draw_trace(kind == process ? which : -int(kind));
        for (int n = 0; n < 10; n++)
            if (im7[n].on && !im7[n].painted && m7[n].z >= max) {
                max = m7[n].z;
                kind = mode7;
                which = n;
            }
        for (int n = 0; n < 10; n++)
            if (iscroll[n].on && !iscroll[n].painted && scroll[n].z >= max) {
                max = scroll[n].z;
                kind = scrollp;
                which = n;
            }
        if (!texts_drawn && mem[text_z] >= max) {
            max = mem[text_z];
            kind = texts;
        }
        if (!pointer_drawn && mouse->z >= max) {
            max = mouse->z;
            kind = pointer;
        }

        switch (kind) {
        case none: return;
        case texts:
            pinta_textos();
            texts_drawn = true;
            break;
        case pointer:
            readmouse();
            x1s = -1;
            // A pointer without a graphic is simply not drawn: the lookup comes first, and
            // put_sprite, which would report a failure, only sees a graphic that exists.
            if (uint8_t * record; find_graphic(mouse->file, mouse->graph, record) == 0)
                put_sprite(mouse->file, mouse->graph, mouse->x, mouse->y, mouse->angle, mouse->size,
                           mouse->flags & 0xFF, mouse->region, copia, vga_an, vga_al);
            pointer_x0 = x0s;
            pointer_y0 = y0s;
            pointer_x1 = x1s;
            pointer_y1 = y1s;
            pointer_drawn = true;
            break;
        case scrollp:
            snum = which;
            iscroll[which].painted = 1;
            if (iscroll[which].on == 1)
                scroll_simple();
            else
                scroll_parallax();
            break;
        case mode7:
            pinta_m7(which);
            im7[which].painted = 1;
            break;
        case process:
            ide = which;
            pinta_sprite();
            mem[which + _Executed] = 1;
            if (listed) depth_order_pop();
            break;
        }
    }
}

}  // namespace

void reset_frame_cycle() {
    ireloj = freloj = 5.5;
    max_saltos = saltar_volcado = volcados_saltados = ultimo_reloj = 0;
    ffps = 18.2f;
    id_old = 0;
    old_dump_type = old_restore_type = 0;
    ss_status = 1;
    ss_time = 3000;
    ss_time_counter = ss_exit = 0;
    key_check = mou_check = joy_check = last_key_check = last_mou_check = last_joy_check = 0;
    pointer_x0 = pointer_y0 = pointer_y1 = 0;
    pointer_x1 = -1;
}

void frame_start() {
    if (fixed_clock) fixed_reloj = int(freloj);  // every frame starts exactly on time

    if (ss_status != 0 && ss_frame && get_reloj() > ss_time_counter) screen_saver();

    for (int i = id_start; i <= id_end; i += iloc_len)
        if (mem[i + _Status] == status_killed) elimina_proceso(i);

    if (now_dacout_r != dacout_r || now_dacout_g != dacout_g || now_dacout_b != dacout_b) {
        set_paleta();
        set_dac();
        mem[fading] = 1;
    } else {
        if (activar_paleta != 0) {
            set_paleta();
            set_dac();
            activar_paleta--;
        }
        mem[fading] = 0;
    }

    for (int t = 0; t < 10; t++)
        mem[timer_addr + t] =
            int32_t(uint32_t(mem[timer_addr + t]) + uint32_t(get_reloj() - ultimo_reloj));

    int now = get_reloj();
    if (now > ultimo_reloj) {
        ffps = float((double(ffps) * 49 + 100 / double(float(now - ultimo_reloj))) / 50);
        mem[fps] = int32_t(ffps);
    }
    ultimo_reloj = now;

    mem[ascii] = 0;
    mem[scan_code] = 0;
    tecla();

    double t = get_reloj();
    if (t > freloj + ireloj / 3) {
        if (volcados_saltados < max_saltos) {
            volcados_saltados++;
            saltar_volcado = 1;
            freloj += ireloj;
        } else {
            freloj = get_reloj() + ireloj;
            volcados_saltados = 0;
            saltar_volcado = 0;
        }
    } else {
        // Sleep until the frame is due: the clock in hundredths reaches `due` at the
        // millisecond 10 * due, and the sleep ends at that instant (plus the system's
        // wake-up latency) without polling. A fixed clock is always on time.
        const int due = int(freloj);
        if (get_reloj() < due) {
            platform_sleep_until(uint32_t(due) * 10);
            get_reloj();
        }
        volcados_saltados = 0;
        saltar_volcado = 0;
        freloj += ireloj;
    }

    for (int i = id_start; i <= id_end; i += iloc_len)
        mem[i + _Executed] = 0;
    id_old = id_start;
    turn_new_frame();

    readmouse();

    // The pad fills the joystick record at every frame start, whatever joy_status says.
    read_joy();
    if (joy_watched()) { note_activity(joy_check, last_joy_check, joy_sum()); }
    note_activity(key_check, last_key_check, count_keys());
    note_activity(mou_check, last_mou_check, mouse_sum());
}

namespace {
// The next process by scanning every block from id_old round: the first one found wins a
// tie. The sorted turn order gives the same answer without the scan.
int next_by_scan() {
    int next = 0;
    int max = INT_MIN;
    int i = id_old;
    do {
        if (mem[i + _Status] == status_alive && mem[i + _Executed] == 0 &&
            mem[i + _Priority] > max) {
            next = i;
            max = mem[i + _Priority];
        }
        i += iloc_len;
        if (i > id_end) i = id_start;
    } while (i != id_old);
    return next;
}
}  // namespace

void exec_process() {
    if (turn_order_usable()) {
        ide = turn_next();
    } else {
        ide = next_by_scan();
        turn_unknown_writes();  // nothing was noted meanwhile: sort again when usable
    }

    if (ide != 0) {
        if (mem[ide + _Frame] >= 100) {
            mem[ide + _Frame] -= 100;
            mem[ide + _Executed] = 1;
        } else {
            in_slice = true;
            run_slice();
            in_slice = false;
        }
    }
    id = ide;
    if (post_process) post_process();
}

void frame_end() {
    if (!dll_loaded) {
        import_hooks();
        ss_time_counter = get_reloj() + ss_time;
    }

    if (mouse->x != _mouse_x || mouse->y != _mouse_y) set_mouse(mouse->x, mouse->y);

    if (saltar_volcado == 1) return;

    int rt = mem[restore_type];
    if ((rt == 0 || rt == 1) && !covers_screen(iscroll[0])) {
        if (background_to_buffer)
            background_to_buffer();
        else if (old_restore_type == 0)
            restore(copia, copia2);
        else
            std::memcpy(copia, copia2, size_t(vga_an) * size_t(vga_al));
    }

    for (int i = id_start; i <= id_end; i += iloc_len) {
        mem[i + _Executed] = 0;
        mem[i + _x1] = -1;
    }
    for (int n = 0; n < 10; n++) {
        iscroll[n].painted = 0;
        im7[n].painted = 0;
    }
    pointer_x1 = -1;

    draw_by_depth();

    if (post_process_buffer) post_process_buffer();

    if (buffer_to_video) {
        buffer_to_video();
        return;
    }
    if (old_dump_type != 0) {
        volcado_completo = 1;
        volcado(copia);
    } else {
        volcado_completo = 0;
        mark_boxes();
        volcado(copia);
    }

    if (mem[dump_type] == 0 || mem[restore_type] == 0) mark_boxes();
}
