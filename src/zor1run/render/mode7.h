// Mode 7 planes: a floor graphic drawn in perspective inside a window, seen from behind and
// above a camera process, with the processes that live in the plane standing on it. The
// records (`_im7`, `im7`) and the frame cycle's entry `pinta_m7` are declared in planes.h.
#pragma once

#include <cstdint>

// Sine and cosine of 1/4096 turns in 8.24 fixed point (1.0 = 16777216); index 4096 is a
// whole turn, equal to index 0.
constexpr int m7_angles = 4096;
extern int seno[m7_angles + 1], coseno[m7_angles + 1];

// The built-ins: start_mode7(number, file, graph, exterior_graph, region, horizon) -> 0 and
// stop_mode7(number) -> number.
void start_mode7(int32_t* a);
void stop_mode7(int32_t* a);

// Stops plane n (0..9) as stop_mode7 does: the plane is off, forgets its graphics, and the
// processes that lived only in mode 7 planes now off are removed at once.
void stop_m7(int n);
// Stops every mode 7 plane that is on (the screen mode change does this).
void stop_all_mode7();

// The drawing steps of pinta_m7, for the tests and the benchmark.
// Floor of plane n: eye at camera_x (16.16 map x), camera_y (height x 16384), camera_z
// (minus the 16.16 map y), looking along `angle` (0..4096).
void pinta_modo7(int n, int64_t camera_x, int64_t camera_y, int64_t camera_z, int angle);
// Depths, order and drawing of the plane's sprites: eye at (cx, cy) in 16.16 map pixels,
// looking along `angle` radians.
void pinta_sprites_m7(int n, int64_t cx, int64_t cy, float angle);
// One sprite of process `proc` standing at screen (x, y), scaled by `size` percent; `view`
// (0..4095) is the process's angle relative to the eye's in 1/4096 turns plus a quarter
// turn, so that a process facing away from the eye picks the view of angle 90000 (up).
void pinta_sprite_m7(int n, int proc, int x, int y, int size, int view);
