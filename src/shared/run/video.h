// Video output: the window, presentation of a frame, the splash, the hot keys,
// screenshots, frame recording, the full-screen toggle and the error report's window. The
// caller gives the screen's size and the frame with every call; the interpreter's own
// names for these (svmode, volcado) pass its screen down (host.h).
#pragma once

#include <cstdint>
#include <string>

extern uint8_t fsmode;  // 1 while full screen is wanted
extern int splashtime;  // ms the splash shows after oldticks; 0 = none
extern uint32_t oldticks;
extern int recording;   // Control+Alt+0 on, Control+Alt+9 off
extern int framecount;  // frames presented while recording
constexpr int maxframes = 30000;

// Shows the splash even on the dummy video driver (tests); normally a headless run, where
// nobody could see it, skips it.
extern bool splash_on_dummy;

// What the command line asks of the window; read when a mode is set.
struct VideoOptions {
    int scale = 1;            // window pixels per screen pixel (1 to 8)
    bool aspect = false;      // 320x200 and 640x400 shown 4:3, their rows stretched by 6/5
    bool fullscreen = false;  // start in full screen
    bool no_splash = false;   // no splash before the first frame
    std::string dump_dir;     // --dump-frames: every presented frame as a BMP here
};
extern VideoOptions video_options;

// Sets a w x h video mode (the first call of a run starts the splash). Without a window
// the program cannot go on: the reason is printed and the program ends with status 1.
void video_set_mode(int w, int h);
// Presents the w x h frame `p`: the hot keys (read from the input state), recording at
// `fps` frames per second, the frame dump, then the window.
void video_present(const uint8_t* p, int w, int h, int fps);
// Copies the w x h frame `p` to the window (setting the mode first if there is none).
void video_show(const uint8_t* p, int w, int h);
void rvmode();       // leaves full screen
void madewith();     // draws the splash
int window_scale();  // the window's pixels per screen pixel (--scale)
// The screen pixel shown at window pixel (wx, wy): through the scale, the row stretch and
// the black bars of full screen. A point on a bar gives a pixel outside the screen.
void window_to_screen(int wx, int wy, int& x, int& y);
// The window pixel at the centre of screen pixel (x, y), the point clamped to the screen
// first: the window pixel always maps back to the clamped point.
void screen_to_window(int x, int y, int& wx, int& wy);
// The desktop's size, which full screen takes; read from SDL before the first mode of a run
// (after it SDL reports the window). 0 x 0 when the driver knows none (the dummy driver):
// full screen is then the window's size. Tests set it to stand for a desktop.
void set_desktop_size(int w, int h);
void reset_video();  // the state above as before the first mode (the window stays)

// Shows an error report in the window for a player who started the game without a
// terminal: the report in the system font on a plain background until a key is pressed,
// the window is closed or 15 seconds pass. Only while a window is open and standard output
// is not a terminal; a headless run draws it (into the dumped frames) without waiting.
// The environment variable ZOR_ERROR_WINDOW=always or =never overrides the choice. The
// first mode set installs it as the error display of the shutdown (shutdown.h).
void show_error_window(const char* report);
