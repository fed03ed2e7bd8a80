// The interpreter's side of the platform. The window gets the screen size, the options and
// the frame rate as arguments; the input pump gets the game's input words and gives them
// back, at the very moments the game saw them change before the platform was separated:
// each pump (frame start, pointer drawing, the screen saver, the hot keys' wait while a
// frame is presented) goes between input_words_to_platform and input_words_from_platform.
#include "host.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "input.h"
#include "inter.h"
#include "palette.h"
#include "spans.h"
#include "startup.h"
#include "sysfont.h"
#include "video.h"
#include "zordll.h"

namespace {

// The options the window reads; given before every call that may set a mode.
void pass_video_options() {
    video_options.scale = options.scale;
    video_options.aspect = options.aspect;
    video_options.fullscreen = options.fullscreen;
    video_options.no_splash = options.no_splash;
    if (video_options.dump_dir != options.dump_dir) video_options.dump_dir = options.dump_dir;
}

// The plug-ins' palette hook runs after every fade step of the platform's palette.
void run_palette_hook() {
    if (process_active_palette) process_active_palette();
}
// Installed before main() (palette_hook is constant-initialized, so the order of the
// static initializers does not matter).
[[maybe_unused]] const bool palette_hook_installed = (palette_hook = run_palette_hook, true);

}  // namespace

void input_words_to_platform() {
    input_words.shift_status = mem[shift_status];
    input_words.ascii = mem[ascii];
    input_words.scan_code = mem[scan_code];
    input_words.mouse_x = mouse->x;
    input_words.mouse_y = mouse->y;
    input_words.left = mouse->left;
    input_words.middle = mouse->middle;
    input_words.right = mouse->right;
}

void input_words_from_platform() {
    mem[shift_status] = input_words.shift_status;
    mem[ascii] = input_words.ascii;
    mem[scan_code] = input_words.scan_code;
    mouse->x = input_words.mouse_x;
    mouse->y = input_words.mouse_y;
    mouse->left = input_words.left;
    mouse->middle = input_words.middle;
    mouse->right = input_words.right;
}

void pass_input_options() {
    input_options.joystick = options.joystick;
    input_options.pad_keys = options.pad_keys;
    input_options.pad_keys_scan = options.pad_keys_scan;
}

bool joystick_present() { return input_options.joystick && pad.present; }

void read_joy() {
    if (!joystick_present()) return;
    int32_t* record = &mem[joy_addr];
    for (int c = 0; c < pad_controls; c++)
        record[c] = pad.on[size_t(c)];
}

void svmode() {
    pass_video_options();
    video_set_mode(vga_an, vga_al);
}

namespace {

std::string overlay;

// The frame with the overlay drawn in a band across its top: the palette's brightest
// colour on its darkest, the glyphs as large as the mode allows (as the error window's).
const uint8_t* with_overlay(const uint8_t* p) {
    static std::vector<uint8_t> shown;
    const int an = vga_an, al = vga_al;
    shown.assign(p, p + size_t(an) * size_t(al));
    int dark = 0, bright = 0, dark_sum = INT_MAX, bright_sum = -1;
    for (int c = 0; c < 256; c++) {
        const int sum = dac[3 * c] + dac[3 * c + 1] + dac[3 * c + 2];
        if (sum < dark_sum) dark_sum = sum, dark = c;
        if (sum > bright_sum) bright_sum = sum, bright = c;
    }
    // One colour throughout (a game that set no palette yet): still two indices, so the
    // note is in the dumped frames and shows as soon as the game sets a palette.
    if (bright == dark) bright = dark ^ 15;
    const int k = std::max(1, std::min(an / 320, al / 200)), line = 10 * k;
    std::vector<std::string> lines;
    for (size_t at = 0; at <= overlay.size();) {
        const size_t end = std::min(overlay.find('\n', at), overlay.size());
        lines.push_back(overlay.substr(at, end - at));
        at = end + 1;
    }
    const int band = std::min(al, int(lines.size()) * line + 2 * k);
    std::fill_n(shown.begin(), size_t(an) * size_t(band), uint8_t(dark));
    for (size_t i = 0; i < lines.size(); i++)
        draw_sysfont_text(shown.data(), an, al, sysfont_bits, lines[i], 2 * k,
                          2 * k + int(i) * line, k, uint8_t(bright));
    return shown.data();
}

}  // namespace

void set_overlay(std::string text) { overlay = std::move(text); }

void volcado(uint8_t* p) {
    pass_video_options();
    input_words_to_platform();
    video_present(overlay.empty() ? p : with_overlay(p), vga_an, vga_al, mem[fps]);
    input_words_from_platform();
    init_volcado();
}

void tecla() {
    pass_video_options();  // the pointer's position is divided by the window's scale
    input_words_to_platform();
    input_poll();
    input_words_from_platform();
}

void readmouse() {
    pass_video_options();
    input_words_to_platform();
    input_poll();
    input_clamp_pointer(vga_an, vga_al);
    input_words_from_platform();
}
