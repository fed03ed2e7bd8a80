// Keyboard and mouse: SDL events turned into the key table indexed by PC scan codes, the
// words shift_status, ascii and scan_code, and the pointer and its buttons.
#include "input.h"

#include <SDL.h>

#include "keymap.h"
#include "shutdown.h"
#include "video.h"

InputWords input_words = {};
uint8_t kbdFLAGS[128] = {};
int alt_x = 0;
int _mouse_x = 0, _mouse_y = 0;

namespace {

struct ModBit {
    int mask;  // SDL modifier mask
    int bit;   // shift_status bit
};
constexpr ModBit mod_bits[] = {
    {KMOD_LCTRL | KMOD_RCTRL, st_ctrl}, {KMOD_RSHIFT, st_rshift}, {KMOD_LSHIFT, st_lshift},
    {KMOD_LALT | KMOD_RALT, st_alt},    {KMOD_CAPS, st_caps},     {KMOD_NUM, st_num},
};

struct KeyBit {
    SDLKey sym;
    int bit;
};
// Keys whose press ors a bit into shift_status before the modifier mask is read.
constexpr KeyBit press_bits[] = {
    {SDLK_INSERT, st_insert}, {SDLK_RSHIFT, st_rshift}, {SDLK_LSHIFT, st_lshift},
    {SDLK_RCTRL, st_ctrl},    {SDLK_LCTRL, st_ctrl},    {SDLK_RALT, st_alt},
    {SDLK_LALT, st_alt},
};

// The scan code of a key symbol; symbols past the table have none.
int scan_of(int sym) { return sym >= 0 && sym < sdl2key_size ? sdl2key[sym] : 0; }

void key_down(const SDL_keysym& k) {
    for (const KeyBit& p : press_bits)
        if (k.sym == p.sym) input_words.shift_status |= p.bit;
    input_words.scan_code = scan_of(k.sym);
    input_words.ascii = k.scancode;
    checkmod(k.mod);
    if (k.unicode <= 127) input_words.ascii = k.unicode;
    kbdFLAGS[input_words.scan_code & 127] = 1;
}

void key_up(const SDL_keysym& k) {
    input_words.shift_status = 0;
    checkmod(k.mod);
    kbdFLAGS[scan_of(k.sym) & 127] = 0;
}

void button(Uint8 which, int value) {
    switch (which) {
    case SDL_BUTTON_LEFT: input_words.left = value; break;
    case SDL_BUTTON_RIGHT: input_words.right = value; break;
    case SDL_BUTTON_MIDDLE: input_words.middle = value; break;
    default: break;  // the wheel and further buttons
    }
}

// The input's shutdown step: the mouse and the keyboard released.
void input_shutdown() {
    mouse_off();
    kbdReset();
}

}  // namespace

void sdlkeyinit() {
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(250, 30);
    fill_sdl2key();
}

void kbdInit() {
    sdlkeyinit();
    platform_at_exit(input_shutdown, true);
}
void kbdReset() {}
void mouse_on() {}
void mouse_off() {}
void mouse_window() {}
void check_mouse() {}
void tecla_bios() {}
void read_joy() {}

void checkmod(int mod) {
    if (mod == 0) return;
    for (const ModBit& m : mod_bits)
        if (mod & m.mask) input_words.shift_status |= m.bit;
}

void input_poll() {
    // The key map is needed before the first event; kbdInit fills it at start-up, and a
    // pump before that (a test, a plug-in) fills it here.
    static bool mapped = false;
    if (!mapped) {
        fill_sdl2key();
        mapped = true;
    }
    const int k = window_scale();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: alt_x = 1; break;
        case SDL_KEYDOWN: key_down(ev.key.keysym); break;
        case SDL_KEYUP: key_up(ev.key.keysym); break;
        case SDL_MOUSEMOTION:
            // A scaled window reports window pixels; games see screen pixels.
            input_words.mouse_x = ev.motion.x / k;
            input_words.mouse_y = ev.motion.y / k;
            break;
        case SDL_MOUSEBUTTONDOWN: button(ev.button.button, 1); break;
        case SDL_MOUSEBUTTONUP: button(ev.button.button, 0); break;
        default: break;  // joystick and every other event
        }
        if ((input_words.shift_status & st_alt) && input_words.scan_code == key_X) alt_x = 1;
    }
}

void input_clamp_pointer(int w, int h) {
    _mouse_x = input_words.mouse_x;
    _mouse_y = input_words.mouse_y;
    bool clamped = false;
    if (_mouse_x < 0) _mouse_x = 0, clamped = true;
    if (_mouse_x >= w) _mouse_x = w - 1, clamped = true;
    if (_mouse_y < 0) _mouse_y = 0, clamped = true;
    if (_mouse_y >= h) _mouse_y = h - 1, clamped = true;
    if (clamped) set_mouse(_mouse_x, _mouse_y);
    input_words.mouse_x = _mouse_x;
    input_words.mouse_y = _mouse_y;
}

void set_mouse(int x, int y) {
    const int k = window_scale();
    // The centre of the window pixels that show screen pixel (x, y), so that the motion
    // event that follows divides back to (x, y).
    SDL_WarpMouse(Uint16(x * k + k / 2), Uint16(y * k + k / 2));
}
