// The window: an 8-bit SDL surface of vga_an x vga_al pixels, or N times that with
// --scale N (every frame enlarged by pixel replication).
#include "video.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "errors.h"
#include "framedump.h"
#include "input.h"
#include "inter.h"
#include "palette.h"
#include "pcx.h"
#include "platform.h"
#include "splash.h"
#include "startup.h"
#include "video_sdl.h"

SDL_Surface* vga = nullptr;
uint8_t fsmode = 0;
int splashtime = 0;
uint32_t oldticks = 0;
int recording = 0;
int framecount = 0;
bool splash_on_dummy = false;

namespace {

bool mode_set_once = false;  // the splash belongs to the first mode of the run only

constexpr int key_0 = 11, key_9 = 10, key_P = 25, key_ENTER = 28;
constexpr int shift_ctrl = 4, shift_alt = 8;

SDL_Surface* window_mode() {
    return SDL_SetVideoMode(vga_an * window_scale(), vga_al * window_scale(), 8, SDL_SWSURFACE);
}

bool headless_driver() {
    char name[32] = "";
    return SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "dummy") == 0;
}

// Pumps events until `key` is released (or the player quits meanwhile, which would
// otherwise leave this loop waiting for a release that never comes).
void wait_release(int key) {
    while (kbdFLAGS[key] && !alt_x) {
        tecla();
        if (kbdFLAGS[key]) SDL_Delay(1);  // no need to spin a core while the key is held
    }
}

void record_frame() {
    framecount++;
    // Below 12 frames per second the interval fps / 12 is 0: every frame is saved then,
    // which is the nearest to the recording's aim of about 12 saved frames per second.
    int interval = mem[fps] / 12;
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

}  // namespace

int window_scale() { return options.scale >= 1 && options.scale <= 8 ? options.scale : 1; }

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
    vga = SDL_SetVideoMode(surface ? surface->w : vga_an * window_scale(),
                           surface ? surface->h : vga_al * window_scale(), 8,
                           SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE);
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

void svmode() {
    if (!mode_set_once) {
        mode_set_once = true;
        if (options.fullscreen) fsmode = 1;
        dump_dir = options.dump_dir;  // made and checked by the start-up
        if (!options.no_splash && (splash_on_dummy || !headless_driver())) {
            splashtime = 5000;
            oldticks = platform_ticks();
        }
    }
    std::printf("setting new video mode %d %d %x\n", vga_an, vga_al,
                unsigned(reinterpret_cast<uintptr_t>(vga)));
    SDL_ShowCursor(SDL_DISABLE);
    // The window surface belongs to SDL, which replaces it on the next SDL_SetVideoMode;
    // it is only forgotten here.
    vga = nullptr;
    if (fsmode == 1)
        vga = SDL_SetVideoMode(vga_an * window_scale(), vga_al * window_scale(), 8, SDL_FULLSCREEN);
    if (!vga || fsmode == 0) vga = window_mode();
    if (!vga) {
        // Without even a window the run-time cannot go on: say why and end as an error
        // does, with status 1, so that the failure is not taken for success.
        std::printf("Error: the video mode %dx%d cannot be set: %s\n", vga_an, vga_al,
                    SDL_GetError());
        shutdown_media();
        zor_exit(1);
    }
    std::printf("Set mode: %d,%d\n", vga->w, vga->h);
    SDL_WM_SetCaption("ZORDX 3.01", "");
    if (splashtime > 0) madewith();
}

void reset_video() {
    mode_set_once = false;
    fsmode = 0;
    splashtime = 0;
    oldticks = 0;
    recording = 0;
    framecount = 0;
}

void rvmode() {
    if (IsFullScreen(vga)) SDL_ToggleFS(vga);
}

void madewith() {
    const std::vector<uint8_t>& bmp = madewithsplash();
    SDL_Surface* picture = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
    if (!picture || !vga) {
        if (picture) SDL_FreeSurface(picture);
        return;
    }
    SDL_UpperBlit(picture, nullptr, vga, nullptr);
    SDL_FreeSurface(picture);
    SDL_Flip(vga);
}

void volcado(uint8_t* p) {
    const int shift = mem[shift_status];
    const bool ctrl_alt = (shift & shift_ctrl) && (shift & shift_alt);
    if (ctrl_alt && kbdFLAGS[key_0]) recording = 1;
    if (ctrl_alt && kbdFLAGS[key_9]) recording = 0;
    if (recording) record_frame();
    if (ctrl_alt && kbdFLAGS[key_P]) {
        snapshot(p);
        wait_release(key_P);
    }
    if ((shift & shift_alt) && kbdFLAGS[key_ENTER]) {
        SDL_ToggleFS(vga);
        wait_release(key_ENTER);
    }
    if (!dump_dir.empty()) dump_frame(p);
    volcadosdl(p);
    init_volcado();
}

void volcadosdl(uint8_t* p) {
    if (!vga) {
        std::printf("setting up screen for first time %d %d\n", vga_an, vga_al);
        svmode();
        set_dac();
    }
    // A mode set behind the window's back (or a toggle that kept a smaller surface) must
    // not make the copy run past either buffer.
    const int k = window_scale();
    const int an = std::min(vga_an, vga->w / k), al = std::min(vga_al, vga->h / k);
    const bool locked = SDL_MUSTLOCK(vga);
    if (locked && SDL_LockSurface(vga) < 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(vga->pixels);
    const size_t pitch = vga->pitch;
    if (k == 1) {
        for (int y = 0; y < al; y++)
            std::memcpy(pixels + size_t(y) * pitch, p + size_t(y) * size_t(vga_an), size_t(an));
    } else {
        for (int y = 0; y < al; y++) {
            const uint8_t* src = p + size_t(y) * size_t(vga_an);
            uint8_t* first = pixels + size_t(y) * size_t(k) * pitch;
            for (int x = 0; x < an; x++)
                std::memset(first + size_t(x) * size_t(k), src[x], size_t(k));
            for (int r = 1; r < k; r++)
                std::memcpy(first + size_t(r) * pitch, first, size_t(an) * size_t(k));
        }
    }
    if (locked) SDL_UnlockSurface(vga);
    // SDL_Flip updates the whole surface of a software window (and swaps the buffers of a
    // double-buffered full screen), so an SDL_UpdateRect before it would copy it twice.
    SDL_Flip(vga);
}
