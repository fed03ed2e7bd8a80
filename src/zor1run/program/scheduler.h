// The frame cycle: frame start, the choice of the next process and its slice, and the
// frame end that draws and presents.
#pragma once

#include <cstdint>

// Clock and pacing (hundredths of a second).
extern double ireloj;  // clock units per frame
extern double freloj;  // when the next frame is due
extern int max_saltos, saltar_volcado, volcados_saltados, ultimo_reloj;
extern float ffps;
extern int id_old;
extern int old_dump_type, old_restore_type;

// Screen saver state (plug-ins read and write ss_time, ss_status and ss_exit).
extern int ss_status, ss_time, ss_time_counter, ss_exit;
extern int key_check, mou_check, joy_check, last_key_check, last_mou_check, last_joy_check;

// Called for every object the depth pass draws, in order: a process by its block, other
// objects by minus their kind (2 mode 7 plane, 3 scroll plane, 4 texts, 5 pointer). Null
// by default; tests observe the drawing order through it.
extern void (*draw_trace)(int what);

void frame_start();
void exec_process();  // chooses and runs one process; ide = 0 when none was chosen
void frame_end();
void reset_frame_cycle();  // every value above and the pointer box as at start-up
