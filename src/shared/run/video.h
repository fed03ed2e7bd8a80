// Video output: the window, presentation of the frame buffer, the splash, the hot keys,
// screenshots, frame recording and the full-screen toggle.
#pragma once

#include <cstdint>

#include "spans.h"

extern uint8_t fsmode;  // 1 while full screen is wanted
extern int splashtime;  // ms the splash shows after oldticks; 0 = none
extern uint32_t oldticks;
extern int recording;   // Control+Alt+0 on, Control+Alt+9 off
extern int framecount;  // frames presented while recording
constexpr int maxframes = 30000;

// Shows the splash even on the dummy video driver (tests); normally a headless run, where
// nobody could see it, skips it.
extern bool splash_on_dummy;

void svmode();             // sets the video mode vga_an x vga_al (the first call starts the splash)
void rvmode();             // leaves full screen
void madewith();           // draws the splash
void volcado(uint8_t* p);  // hot keys, recording, frame dump, presentation of p
void volcadosdl(uint8_t* p);  // copies p to the window
int window_scale();           // the window's pixels per screen pixel (--scale)
void reset_video();           // the state above as before the first mode (the window stays)

// Shows an error report in the window for a player who started the game without a
// terminal: the report in the system font on a plain background until a key is pressed,
// the window is closed or 15 seconds pass. Only while a window is open and standard output
// is not a terminal; a headless run draws it (into the dumped frames) without waiting.
// The environment variable ZOR_ERROR_WINDOW=always or =never overrides the choice.
void show_error_window(const char* report);
