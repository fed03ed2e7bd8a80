// Keyboard and mouse: the key table, the modifier and character words, the mouse record.
#pragma once

#include <cstdint>

constexpr int _ESC = 1;
constexpr int _L_CTRL = 29;

extern uint8_t kbdFLAGS[128];
extern int alt_x;
extern int _mouse_x, _mouse_y;

void kbdInit();
void kbdReset();
void tecla();  // pumps the event queue
void readmouse();
void set_mouse(int x, int y);
void mouse_on();
void mouse_off();
void mouse_window();
void read_joy();  // reads no device: the joystick record stays as the game wrote it
