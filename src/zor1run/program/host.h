// The interpreter's side of the platform: the calls through which the interpreter uses the
// window and the input with its own screen, options and game words. The platform (under
// src/shared) never reads the interpreter's globals; what it needs is passed down here.
#pragma once

#include <cstdint>
#include <string>

void svmode();             // sets the video mode vga_an x vga_al
void volcado(uint8_t* p);  // presents the vga_an x vga_al frame p (hot keys, recording, dump)

// A note shown over the presented picture, never written into the game's frame (--watch
// shows a source that does not compile there); lines split at '\n', "" for none.
void set_overlay(std::string text);
void tecla();      // drains the event queue into the game's input words
void readmouse();  // tecla, then the pointer clamped to the screen

// The game's input words (shift_status, ascii, scan_code and the mouse record) handed to
// the input pump, and the pump's result copied back. A game may write these words, and a
// pump builds on their current values, so every pump goes between the two.
void input_words_to_platform();
void input_words_from_platform();

// The pad's options (the joystick on or off, pad keys and their keys) given to the input
// layer; called before the platform starts.
void pass_input_options();
// True when a joystick feeds the pad: the record and the joystick built-ins follow it.
bool joystick_present();
// Copies the pad into the joystick record (button1..button4, left, right, up, down) when a
// joystick is present; otherwise the record stays as the game wrote it.
void read_joy();
