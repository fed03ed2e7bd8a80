// Keyboard and mouse: the key table, the modifier and character words, the mouse record
// and the quit flag.
#pragma once

#include <cstdint>

constexpr int _ESC = 1;
constexpr int _L_CTRL = 29;
constexpr int key_X = 45;  // _X, the x key (the name _X is the process local)

extern uint8_t kbdFLAGS[128];   // 1 while the key of that scan code is down
extern int alt_x;               // quit request: Alt+X or the window's close button
extern int _mouse_x, _mouse_y;  // pointer position as last read

void kbdInit();  // sdlkeyinit
void kbdReset();
void sdlkeyinit();             // character translation, key repeat, the key map
void tecla();                  // drains the event queue
void checkmod(int mod);        // ors SDL's modifier mask into shift_status
void readmouse();              // pumps events, clamps the pointer to the screen
void set_mouse(int x, int y);  // moves the system pointer (screen pixels)
void mouse_on();
void mouse_off();
void mouse_window();
void check_mouse();
void tecla_bios();
void read_joy();  // reads no device: the joystick record stays as the game wrote it
