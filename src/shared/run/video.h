// Video output: the window, presentation of the frame buffer, partial restore.
#pragma once

#include <cstdint>

extern int volcado_completo;  // 1 = next presentation updates the whole screen
extern int splashtime;        // ms the splash still shows after oldticks; 0 = none
extern uint32_t oldticks;

void svmode();   // sets the video mode vga_an x vga_al (the first call starts the splash)
void rvmode();   // leaves full screen
void init_volcado();
void volcado(uint8_t* p);                          // presents p
void volcado_parcial(int x, int y, int an, int al);  // marks a rectangle for the next update
void restore(uint8_t* dst, uint8_t* src);        // partial restore of the marked spans
