// Keyboard and mouse. Until the window is built there are no events to read.
#include "input.h"

uint8_t kbdFLAGS[128] = {};
int alt_x = 0;
int _mouse_x = 0, _mouse_y = 0;

void kbdInit() {}
void kbdReset() {}
void tecla() {}
void readmouse() {}
void set_mouse(int x, int y) {
    _mouse_x = x;
    _mouse_y = y;
}
void mouse_on() {}
void mouse_off() {}
void mouse_window() {}
void read_joy() {}
