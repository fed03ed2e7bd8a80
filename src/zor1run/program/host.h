// The interpreter's side of the platform: the calls through which the interpreter uses the
// window and the input with its own screen, options and game words. The platform (under
// src/shared) never reads the interpreter's globals; what it needs is passed down here.
#pragma once

#include <cstdint>

void svmode();             // sets the video mode vga_an x vga_al
void volcado(uint8_t* p);  // presents the vga_an x vga_al frame p (hot keys, recording, dump)
void tecla();              // drains the event queue into the game's input words
void readmouse();          // tecla, then the pointer clamped to the screen

// The game's input words (shift_status, ascii, scan_code and the mouse record) handed to
// the input pump, and the pump's result copied back. A game may write these words, and a
// pump builds on their current values, so every pump goes between the two.
void input_words_to_platform();
void input_words_from_platform();
