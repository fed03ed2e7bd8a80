// Keyboard, mouse and gamepad: SDL's events turned into the key table (PC scan codes), the
// words a game reads as shift_status, ascii and scan_code, the pointer and its buttons, the
// pad (a joystick's d-pad or stick and four buttons) and the quit request. The pump only posts what
// it read into the state below; the interpreter hands the game's words in before a pump and copies
// them back into the game's memory after it (host.cpp), so the platform never touches game memory.
#pragma once

#include <array>
#include <cstdint>

constexpr int _ESC = 1;
constexpr int _L_CTRL = 29;
constexpr int key_X = 45;  // _X, the x key (the name _X is the process local)

// Bits of shift_status.
constexpr int st_rshift = 1, st_lshift = 2, st_ctrl = 4, st_alt = 8, st_num = 32, st_caps = 64,
              st_insert = 128;

// The words the pump reads and writes. A key press ors bits into shift_status and a
// release rebuilds it, so the pump starts from the game's current values.
struct InputWords {
    int32_t shift_status, ascii, scan_code;
    int32_t mouse_x, mouse_y, left, middle, right;
};
extern InputWords input_words;

extern uint8_t kbdFLAGS[128];   // 1 while the key of that scan code is down
extern int alt_x;               // quit request: Alt+X or the window's close button
extern int _mouse_x, _mouse_y;  // pointer position as last read

void kbdInit();  // sdlkeyinit, and the input's shutdown step
void kbdReset();
void sdlkeyinit();  // character translation, key repeat, the key map
// Drains the event queue into input_words, kbdFLAGS and alt_x.
void input_poll();
// Clamps the pointer of input_words to a w x h screen into _mouse_x, _mouse_y and moves
// the system pointer there when it was outside.
void input_clamp_pointer(int w, int h);
void checkmod(int mod);        // ors SDL's modifier mask into input_words.shift_status
void set_mouse(int x, int y);  // moves the system pointer (screen pixels, kept on the screen)
void mouse_on();
void mouse_off();
void mouse_window();
void check_mouse();
void tecla_bios();

// The pad: the first joystick's d-pad (hat 0) or first stick (axes 0 and 1, outside the
// dead zone) and its first four buttons, in the order of the game's joystick record.
enum PadControl {
    pad_button1,
    pad_button2,
    pad_button3,
    pad_button4,
    pad_left,
    pad_right,
    pad_up,
    pad_down,
    pad_controls
};
constexpr int pad_dead_zone = 8192;  // of the stick's -32768..32767
struct PadState {
    bool present;  // a joystick was opened, or the pump has seen a joystick event
    std::array<int32_t, pad_controls> on;  // 1 while that control is held
};
extern PadState pad;

// What the player chose for the pad, given before the platform starts.
struct InputOptions {
    bool joystick = true;   // false: joystick events are dropped, the record is the game's
    bool pad_keys = false;  // the pad also presses keys, for games that read only those
    // The scan code each control presses: Space, Enter, Escape, Control, the cursor keys.
    std::array<int, pad_controls> pad_keys_scan = {57, 28, 1, 29, 75, 77, 72, 80};
};
extern InputOptions input_options;
// Forgets the pad's state (start-up, and a test's fresh start).
void pad_reset();
