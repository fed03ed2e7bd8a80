// The window: an 8-bit SDL surface of the screen's size, or N times that with --scale N
// (every frame enlarged by pixel replication), with --aspect 320x200 and 640x400 shown at
// the 4:3 shape of the screens they were made for. Full screen takes the desktop's size,
// shows the picture at the largest whole scale that fits, centred between dark bars.
#include "video.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "console.h"
#include "framedump.h"
#include "input.h"
#include "palette.h"
#include "pcx.h"
#include "platform.h"
#include "shutdown.h"
#include "splash.h"
#include "sysfont.h"
#include "video_sdl.h"

SDL_Surface* vga = nullptr;
uint8_t fsmode = 0;
int splashtime = 0;
uint32_t oldticks = 0;
int recording = 0;
int framecount = 0;
bool splash_on_dummy = false;
VideoOptions video_options;

namespace {

bool mode_set_once = false;            // the splash belongs to the first mode of the run only
int screen_an = 320, screen_al = 200;  // the size of the mode set last
int last_fps = 0;                      // the frame rate given with the last frame
int desktop_w = -1, desktop_h = -1;    // -1 until read; 0 when the driver knows none

constexpr int key_0 = 11, key_9 = 10, key_P = 25, key_ENTER = 28;

// The modes whose pixels were taller than wide on a 4:3 screen: --aspect shows every 5th
// row twice (rows 4, 9, 14 ...), the same rows in every frame, so 200 rows fill 240.
struct Size {
    int w, h;
};
constexpr Size stretched_modes[] = {{320, 200}, {640, 400}};

bool stretched(int w, int h) {
    if (!video_options.aspect) return false;
    for (const Size& m : stretched_modes)
        if (m.w == w && m.h == h) return true;
    return false;
}
int shown_height(int w, int h) { return stretched(w, h) ? h / 5 * 6 : h; }
// The first of the rows that show screen row y in a stretched picture, and their number.
int first_row(int y) { return y / 5 * 6 + y % 5; }
int row_count(int y) { return y % 5 == 4 ? 2 : 1; }
// The screen row a stretched picture shows in its row o.
int source_row(int o) { return o / 6 * 5 + std::min(o % 6, 4); }

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Where the picture lies in the window: window pixels per screen pixel, the row stretch,
// and the top-left corner of the picture (the bars of full screen around it).
struct Layout {
    int k = 1;
    bool stretch = false;
    int left = 0, top = 0;
};
// Full screen's layout, set with its mode; a window's follows the options and the screen.
Layout full_layout;
bool full_layout_on = false;

Layout layout() {
    if (full_layout_on) return full_layout;
    return {window_scale(), stretched(screen_an, screen_al), 0, 0};
}

void read_desktop() {
    if (desktop_w >= 0) return;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktop_w = info ? info->current_w : 0;
    desktop_h = info ? info->current_h : 0;
}

SDL_Surface* window_mode() {
    full_layout_on = false;
    const int k = window_scale();
    return SDL_SetVideoMode(screen_an * k, shown_height(screen_an, screen_al) * k, 8,
                            SDL_SWSURFACE);
}

// Full screen at the desktop's size (the monitor keeps its mode), or at the window's size
// when the desktop's is unknown; the picture at the largest whole scale that fits.
SDL_Surface* full_screen_mode(Uint32 flags) {
    read_desktop();
    const int h = shown_height(screen_an, screen_al);
    const bool known = desktop_w > 0 && desktop_h > 0;
    SDL_Surface* s = SDL_SetVideoMode(known ? desktop_w : screen_an * window_scale(),
                                      known ? desktop_h : h * window_scale(), 8, flags);
    if (!s) return nullptr;
    const int k = std::max(1, std::min(s->w / screen_an, s->h / h));
    full_layout = {k, stretched(screen_an, screen_al), std::max(0, (s->w - screen_an * k) / 2),
                   std::max(0, (s->h - h * k) / 2)};
    full_layout_on = true;
    return s;
}

// The darkest colour of the window's palette: an 8-bit window has no black of its own for
// the bars, so they take the game's darkest colour.
uint8_t darkest_colour() {
    const SDL_Palette* pal = vga->format->palette;
    if (!pal) return 0;
    int best = 0, best_sum = 1 << 30;
    for (int i = 0; i < pal->ncolors; i++) {
        const int sum = pal->colors[i].r + pal->colors[i].g + pal->colors[i].b;
        if (sum < best_sum) best = i, best_sum = sum;
    }
    return uint8_t(best);
}

// The bars around a picture of an x ah window pixels at the layout's corner.
void draw_bars(const Layout& l, int an, int ah) {
    if (l.left == 0 && l.top == 0 && an >= vga->w && ah >= vga->h) return;
    const Uint32 c = darkest_colour();
    const int right = l.left + an, bottom = l.top + ah;
    SDL_Rect bars[] = {
        {0, 0, Uint16(vga->w), Uint16(l.top)},
        {0, Sint16(bottom), Uint16(vga->w), Uint16(std::max(0, vga->h - bottom))},
        {0, Sint16(l.top), Uint16(l.left), Uint16(ah)},
        {Sint16(right), Sint16(l.top), Uint16(std::max(0, vga->w - right)), Uint16(ah)},
    };
    for (SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_FillRect(vga, &r, c);
}

bool headless_driver() {
    char name[32] = "";
    return SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "dummy") == 0;
}

// Pumps events until `key` is released (or the player quits meanwhile, which would
// otherwise leave this loop waiting for a release that never comes).
void wait_release(int key) {
    while (kbdFLAGS[key] && !alt_x) {
        input_poll();
        if (kbdFLAGS[key]) platform_sleep(10);  // no need to spin a core while the key is held
    }
}

void record_frame(int fps) {
    framecount++;
    // Below 12 frames per second the interval fps / 12 is 0: every frame is saved then,
    // which is the nearest to the recording's aim of about 12 saved frames per second.
    int interval = fps / 12;
    if (interval < 1) interval = 1;
    if (framecount % interval == 0 && framecount > 5 && framecount < maxframes) {
        // Recorded frames go to the current directory, next to the screenshots. The window
        // surface holds the frame presented last (at the window's size).
        char name[32];
        std::snprintf(name, sizeof name, "out%05d.bmp", framecount);
        if (vga) SDL_SaveBMP_RW(vga, SDL_RWFromFile(name, "wb"), 1);  // skipped if it fails
    } else if (framecount > maxframes) {
        alt_x = 1;
    }
}

// Copies a w x h picture of palette indices into the window as the layout places it, each
// pixel k times across and k times down (twice that for the stretch's doubled rows), the
// bars around it, and shows it. A mode set behind the window's back (or a toggle that kept
// a smaller surface) must not make the copy run past either buffer.
bool blit_scaled(const uint8_t* p, int w, int h, const Layout& l) {
    const int k = l.k;
    const int an = std::clamp((vga->w - l.left) / k, 0, w);
    const int shown = l.stretch ? first_row(h - 1) + row_count(h - 1) : h;
    draw_bars(l, an * k, std::min(shown * k, vga->h - l.top));
    const bool locked = SDL_MUSTLOCK(vga);
    if (locked && SDL_LockSurface(vga) < 0) return false;
    uint8_t* pixels = static_cast<uint8_t*>(vga->pixels) + size_t(l.top) * vga->pitch + l.left;
    const size_t pitch = vga->pitch;
    const int rows_left = vga->h - l.top;
    for (int y = 0; y < h; y++) {
        const int row = (l.stretch ? first_row(y) : y) * k;
        const int count = std::min((l.stretch ? row_count(y) : 1) * k, rows_left - row);
        if (count <= 0) break;
        const uint8_t* src = p + size_t(y) * size_t(w);
        uint8_t* first = pixels + size_t(row) * pitch;
        if (k == 1) {
            std::memcpy(first, src, size_t(an));
        } else {
            for (int x = 0; x < an; x++)
                std::memset(first + size_t(x) * size_t(k), src[x], size_t(k));
        }
        for (int r = 1; r < count; r++)
            std::memcpy(first + size_t(r) * pitch, first, size_t(an) * size_t(k));
    }
    if (locked) SDL_UnlockSurface(vga);
    // SDL_Flip updates the whole surface of a software window (and swaps the buffers of a
    // double-buffered full screen), so an SDL_UpdateRect before it would copy it twice.
    SDL_Flip(vga);
    return true;
}

}  // namespace

int window_scale() {
    const int scale = video_options.scale;
    return scale >= 1 && scale <= 8 ? scale : 1;
}

void window_to_screen(int wx, int wy, int& x, int& y) {
    const Layout l = layout();
    x = floor_div(wx - l.left, l.k);
    const int row = floor_div(wy - l.top, l.k);
    y = l.stretch && row >= 0 ? source_row(row) : row;
}

void screen_to_window(int x, int y, int& wx, int& wy) {
    const Layout l = layout();
    x = std::clamp(x, 0, std::max(0, screen_an - 1));
    y = std::clamp(y, 0, std::max(0, screen_al - 1));
    wx = l.left + x * l.k + l.k / 2;
    wy =
        l.stretch ? l.top + first_row(y) * l.k + row_count(y) * l.k / 2 : l.top + y * l.k + l.k / 2;
}

void set_desktop_size(int w, int h) {
    desktop_w = w;
    desktop_h = h;
}

int IsFullScreen(SDL_Surface* surface) {
    return surface && (surface->flags & SDL_FULLSCREEN) ? 1 : 0;
}

int SDL_ToggleFS(SDL_Surface* surface) {
    if (IsFullScreen(surface)) {
        vga = window_mode();
        if (!vga) return 0;  // the next presentation sets a mode again
        fsmode = 0;
        set_dac();
        return 1;
    }
    vga = full_screen_mode(SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE);
    if (!vga) {
        vga = window_mode();
        set_dac();
        fsmode = 0;
        return 0;
    }
    fsmode = 1;
    set_dac();
    return 1;
}

void video_set_mode(int w, int h) {
    screen_an = w;
    screen_al = h;
    platform_at_exit(rvmode, true);  // the run-time never ends in full screen
    platform_set_error_display(show_error_window);
    if (!mode_set_once) {
        mode_set_once = true;
        if (video_options.fullscreen) fsmode = 1;
        dump_dir = video_options.dump_dir;  // made and checked by the start-up
        if (!video_options.no_splash && (splash_on_dummy || !headless_driver())) {
            splashtime = 5000;
            oldticks = platform_ticks();
        }
    }
    progress("setting new video mode %d %d %x\n", w, h, unsigned(reinterpret_cast<uintptr_t>(vga)));
    SDL_ShowCursor(SDL_DISABLE);
    // The window surface belongs to SDL, which replaces it on the next SDL_SetVideoMode;
    // it is only forgotten here.
    vga = nullptr;
    read_desktop();  // before the first mode, after which SDL reports the window instead
    if (fsmode == 1) vga = full_screen_mode(SDL_FULLSCREEN);
    if (!vga || fsmode == 0) vga = window_mode();
    if (!vga) {
        // Without even a window the run-time cannot go on: say why and end as an error
        // does, with status 1, so that the failure is not taken for success.
        std::printf("Error: the video mode %dx%d cannot be set: %s\n", w, h, SDL_GetError());
        platform_exit(1);
    }
    progress("Set mode: %d,%d\n", vga->w, vga->h);
    SDL_WM_SetCaption("ZORDX 3.01", "");
    if (splashtime > 0) madewith();
}

void reset_video() {
    mode_set_once = false;
    full_layout_on = false;
    fsmode = 0;
    splashtime = 0;
    oldticks = 0;
    recording = 0;
    framecount = 0;
}

void rvmode() {
    if (IsFullScreen(vga)) SDL_ToggleFS(vga);
}

// The splash is a true-colour picture; the window has 8 bits per pixel and, this early,
// no palette of the game's. The picture is drawn through an 8-bit version of its own with
// the palette made for it (exact for a picture of up to 256 colours), at the window's
// scale. The game palette replaces it when the splash ends (set_dac waits for that).
void madewith() {
    const std::vector<uint8_t>& bmp = madewithsplash();
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
    if (!loaded || !vga) {
        if (loaded) SDL_FreeSurface(loaded);
        return;
    }
    SDL_Surface* picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (picture) SDL_BlitSurface(loaded, nullptr, picture, nullptr);
    SDL_FreeSurface(loaded);
    if (!picture) return;
    const int w = picture->w, h = picture->h;
    std::vector<uint32_t> rgb(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        std::memcpy(&rgb[size_t(y) * size_t(w)],
                    static_cast<uint8_t*>(picture->pixels) + size_t(y) * picture->pitch,
                    size_t(w) * 4);
    SDL_FreeSurface(picture);
    const IndexedPicture indexed = index_colours(rgb);

    SDL_Color colours[256] = {};
    for (int i = 0; i < 256; i++)
        colours[i] = {indexed.palette[i][0], indexed.palette[i][1], indexed.palette[i][2], 0};
    SDL_SetPalette(vga, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256);

    Layout l = layout();  // the splash is 320 x 200, whatever the mode
    l.stretch = video_options.aspect;
    blit_scaled(indexed.pixels.data(), w, h, l);
}

void video_present(const uint8_t* p, int w, int h, int fps) {
    last_fps = fps;
    const int shift = input_words.shift_status;
    const bool ctrl_alt = (shift & st_ctrl) && (shift & st_alt);
    if (ctrl_alt && kbdFLAGS[key_0]) recording = 1;
    if (ctrl_alt && kbdFLAGS[key_9]) recording = 0;
    if (recording) record_frame(fps);
    if (ctrl_alt && kbdFLAGS[key_P]) {
        snapshot(p, w, h);
        wait_release(key_P);
    }
    if ((shift & st_alt) && kbdFLAGS[key_ENTER]) {
        SDL_ToggleFS(vga);
        wait_release(key_ENTER);
    }
    if (!dump_dir.empty()) dump_frame(p, w, h);
    video_show(p, w, h);
}

void video_show(const uint8_t* p, int w, int h) {
    if (!vga) {
        progress("setting up screen for first time %d %d\n", w, h);
        video_set_mode(w, h);
        set_dac();
    }
    if (!blit_scaled(p, w, h, layout())) return;
    platform_frame_shown();
}

namespace {

// Splits `text` into lines of at most `width` characters, at spaces where it can.
// Each line of `text` (a report has several: the located part) cut at spaces to `width`.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string rest = text.substr(from, end - from);
        while (rest.size() > width) {
            size_t cut = rest.rfind(' ', width);
            if (cut == std::string::npos || cut == 0) cut = width;
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
        }
        if (!rest.empty()) lines.push_back(rest);
        from = end + 1;
    }
    return lines;
}

bool error_window_wanted() {
    const char* choice = getenv("ZOR_ERROR_WINDOW");
    if (choice && std::strcmp(choice, "always") == 0) return true;
    if (choice && std::strcmp(choice, "never") == 0) return false;
    return !isatty(STDOUT_FILENO) && !headless_driver();
}

}  // namespace

void show_error_window(const char* report) {
    const int an = screen_an, al = screen_al;
    if (!vga || an < 6 || al < 8 || !error_window_wanted()) return;
    // Glyphs grow with the screen mode so the report stays readable in large modes.
    const int k = std::max(1, std::min(an / 320, al / 200));
    const int margin = 4 * k, line = 10 * k;
    const size_t columns = size_t(std::max(1, (an - 2 * margin) / (6 * k)));
    std::vector<std::string> lines = wrap(report, columns);
    lines.push_back("");
    lines.push_back("Press a key to close.");

    constexpr uint8_t background = 1, ink = 2, hint = 3;
    std::vector<uint8_t> screen(size_t(an) * size_t(al), background);
    const int top = std::max(margin, (al - int(lines.size()) * line) / 2);
    for (size_t i = 0; i < lines.size(); i++)
        draw_sysfont_text(screen.data(), an, al, sysfont_bits, lines[i], margin,
                          top + int(i) * line, k, i + 1 == lines.size() ? hint : ink);

    // The game is ending: its palette gives way to the report's own colours.
    const uint8_t colours[4][3] = {{0, 0, 0}, {8, 8, 24}, {63, 63, 63}, {63, 52, 16}};
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 3; c++)
            dac[3 * i + c] = colours[i][c];
    splashtime = 0;
    set_dac();
    video_present(screen.data(), an, al, last_fps);

    if (headless_driver()) return;  // nobody to wait for
    const uint32_t start = platform_ticks();
    while (platform_ticks() - start < 15000) {
        SDL_Event event;
        bool done = false;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT ||
                event.type == SDL_MOUSEBUTTONDOWN)
                done = true;
        if (done) break;
        platform_sleep(20);
    }
}
