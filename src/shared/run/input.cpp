// Keyboard, mouse and pad: SDL events turned into the key table indexed by PC scan codes,
// the words shift_status, ascii and scan_code, the pointer and its buttons, and the pad.
// The pad is read from joystick events only (never from the opened device), so pushed
// events and a real joystick take the same path.
#include "input.h"

#include <SDL.h>

#include <algorithm>

#include "keymap.h"
#include "shutdown.h"
#include "video.h"

InputWords input_words = {};
uint8_t kbdFLAGS[128] = {};
int alt_x = 0;
int _mouse_x = 0, _mouse_y = 0;
PadState pad = {};
InputOptions input_options;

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

// The joystick as its events left it: hat 0, the first stick and the first four buttons.
struct Joystick {
    int hat;   // SDL_HAT_* bits
    int x, y;  // axes 0 and 1
    std::array<int32_t, 4> buttons;
};
Joystick stick = {};

// The modifier bit a key of the pad sets while held (Control, Shift, Alt), as a key press
// would.
int pad_modifier(int scan) {
    constexpr struct {
        int scan, bit;
    } bits[] = {{29, st_ctrl}, {42, st_lshift}, {54, st_rshift}, {56, st_alt}};
    for (const auto& b : bits)
        if (b.scan == scan) return b.bit;
    return 0;
}

// A pad control pressed or released as the key the player gave it.
void pad_key(int control, bool down) {
    const NamedKey k = key_by_scan(input_options.pad_keys_scan[size_t(control)] & 127);
    const int bit = pad_modifier(k.scan);
    if (down) {
        input_words.scan_code = k.scan;
        input_words.ascii = k.ascii;
        input_words.shift_status |= bit;
    } else {
        input_words.shift_status &= ~bit;
    }
    kbdFLAGS[k.scan] = down ? 1 : 0;
}

// The pad's controls from the joystick's state; with pad keys, each change is a key press
// or release.
void pad_update() {
    constexpr int hat_bits[] = {0, 0, 0, 0, SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN};
    std::array<int32_t, pad_controls> on = {};
    for (int b = 0; b < 4; b++)
        on[size_t(b)] = stick.buttons[size_t(b)];
    for (int c = pad_left; c <= pad_down; c++)
        on[size_t(c)] = (stick.hat & hat_bits[c]) != 0;
    on[pad_left] |= stick.x < -pad_dead_zone;
    on[pad_right] |= stick.x > pad_dead_zone;
    on[pad_up] |= stick.y < -pad_dead_zone;
    on[pad_down] |= stick.y > pad_dead_zone;
    if (input_options.pad_keys)
        for (int c = 0; c < pad_controls; c++)
            if (on[size_t(c)] != pad.on[size_t(c)]) pad_key(c, on[size_t(c)] != 0);
    pad.on = on;
}

// One joystick event into the pad; events of further joysticks, axes, hats and buttons are
// left out.
void joystick_event(const SDL_Event& ev) {
    if (!input_options.joystick) return;  // dropped, as every other event
    const int which = ev.type == SDL_JOYAXISMOTION  ? ev.jaxis.which
                      : ev.type == SDL_JOYHATMOTION ? ev.jhat.which
                                                    : ev.jbutton.which;
    if (which != 0) return;
    pad.present = true;
    switch (ev.type) {
    case SDL_JOYAXISMOTION:
        if (ev.jaxis.axis == 0) stick.x = ev.jaxis.value;
        if (ev.jaxis.axis == 1) stick.y = ev.jaxis.value;
        break;
    case SDL_JOYHATMOTION:
        if (ev.jhat.hat == 0) stick.hat = ev.jhat.value;
        break;
    default:
        if (ev.jbutton.button < 4) stick.buttons[ev.jbutton.button] = ev.type == SDL_JOYBUTTONDOWN;
        break;
    }
    pad_update();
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

void pad_reset() {
    pad = {};
    stick = {};
}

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
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: alt_x = 1; break;
        case SDL_KEYDOWN: key_down(ev.key.keysym); break;
        case SDL_KEYUP: key_up(ev.key.keysym); break;
        case SDL_MOUSEMOTION:
            // The window reports its own pixels; games see screen pixels.
            window_to_screen(ev.motion.x, ev.motion.y, input_words.mouse_x, input_words.mouse_y);
            break;
        case SDL_MOUSEBUTTONDOWN: button(ev.button.button, 1); break;
        case SDL_MOUSEBUTTONUP: button(ev.button.button, 0); break;
        case SDL_JOYAXISMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: joystick_event(ev); break;
        default: break;  // every other event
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
    // The centre of the window pixels that show screen pixel (x, y), the point clamped to
    // the screen first: the libraries disagree on a warp past the window's edge (one moves
    // the pointer out of the window, another stops it at the edge), and a negative point
    // would wrap round in the warp's unsigned coordinates. The motion event that follows
    // maps back to the clamped point.
    int wx = 0, wy = 0;
    screen_to_window(x, y, wx, wy);
    SDL_WarpMouse(Uint16(wx), Uint16(wy));
}
