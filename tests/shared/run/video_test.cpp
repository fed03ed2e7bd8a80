// The window on SDL's dummy driver: presentation, scaling, the splash, the palette, the
// hot keys (screenshot, recording, full screen) and the frame dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bmp_frame.h"
#include "framedump.h"
#include "sdl_fixture.h"
#include "splash.h"
#include "tool_support.h"

namespace {

using Video = zortest::Window;
namespace fs = std::filesystem;

TEST(FrameFile, EightBitBmpBytes) {
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};  // 3 x 2, top row first
    uint8_t pal[768] = {};
    pal[3] = 63;  // colour 1: red
    pal[7] = 10;  // colour 2: green 40
    std::vector<uint8_t> b = bmp_8bit(pixels, 3, 2, pal);
    // 1078 bytes are the 54-byte header plus 256 four-byte palette entries. The 8 pixel bytes are
    // two rows of 3, each padded to 4.
    ASSERT_EQ(b.size(), 1078u + 8);
    // Reads a little-endian 32-bit field at `at`.
    auto u32 = [&](size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
    };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The file size 1086 is at offset 2 and the pixel-data offset 1078 is at 10. Width is at 18,
    // height at 22 and bits per pixel at 28.
    EXPECT_EQ(u32(2), 1086u);
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(b[28], 8);
    // Palette entries are blue, green, red, 0.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54 + 4, b.begin() + 54 + 12),
              (std::vector<uint8_t>{0, 0, 252, 0, 0, 40, 0, 0}));
    // Rows bottom to top, padded to four bytes.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()),
              (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(Splash, PictureIsA320x200TrueColourBmp) {
    const std::vector<uint8_t>& bmp = madewithsplash();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // The final argument 1 makes SDL close the memory stream once the picture is loaded.
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 200);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    SDL_FreeSurface(s);
    SDL_Quit();
    // Without ImageMagick's convert, only the SDL checks above are made.
    if (!zortest::have_tool("convert")) return;
    zortest::ScratchCwd dir;
    write_file("splash.bmp", bmp);
    std::vector<uint8_t> rgb = zortest::decode_rgb("splash.bmp", 320, 200);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], 200);  // the frame's top-left pixel
}

TEST_F(Video, PresentsTheFrameScaledByPixelReplication) {
    options.scale = 2;
    svmode();
    ASSERT_EQ(vga->w, 640);
    ASSERT_EQ(vga->h, 400);
    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint8_t(i * 7);
    volcado(frame);
    const uint8_t* px = static_cast<const uint8_t*>(vga->pixels);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(px[y * vga->pitch + x], frame[(y / 2) * 320 + x / 2]) << x << "," << y;
}

TEST_F(Video, PaletteReachesTheWindowOnlyAfterTheSplash) {
    splash_on_dummy = true;
    options.no_splash = false;
    svmode();
    EXPECT_EQ(splashtime, 5000);
    for (int i = 0; i < 768; i++)
        dac[i] = uint8_t(i % 64);
    SDL_Color before = vga->format->palette->colors[5];
    set_dac();  // ignored while the splash shows
    EXPECT_EQ(vga->format->palette->colors[5].r, before.r);
    // With splashtime at 0 the splash counts as over, so this set_dac must reach the window
    // without printing "Failed to set palette".
    splashtime = 0;
    testing::internal::CaptureStdout();
    set_dac();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Failed to set palette"),
              std::string::npos);
    for (int n = 0; n < 256; n++) {
        const SDL_Color c = vga->format->palette->colors[n];
        // The 0 to 63 levels in dac reach the window times 4, at most 252.
        ASSERT_EQ(c.r, dac[3 * n] * 4);
        ASSERT_EQ(c.g, dac[3 * n + 1] * 4);
        ASSERT_EQ(c.b, dac[3 * n + 2] * 4);
    }
    svmode();  // a later mode does not show the splash again
    EXPECT_EQ(splashtime, 0);
}

TEST_F(Video, ControlAltPWritesOneScreenshotPerPress) {
    zortest::ScratchCwd dir;
    svmode();
    for (int press = 0; press < 2; press++) {
        // Control and Alt are pressed first and still held when P arrives, and tecla reads the
        // queued events.
        push_key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_p, KMOD_LCTRL | KMOD_LALT, 'p');
        tecla();
        push_key(SDL_KEYUP, SDLK_p, KMOD_LCTRL | KMOD_LALT);
        volcado(frame);  // writes, then waits for the release
        EXPECT_EQ(kbdFLAGS[25], 0);
        volcado(frame);  // held modifiers alone write nothing
    }
    // Two presses give two numbered files and no third, so neither the held P nor the extra
    // volcado calls wrote another.
    EXPECT_TRUE(fs::exists("SNAP0000.PCX"));
    EXPECT_TRUE(fs::exists("SNAP0001.PCX"));
    EXPECT_FALSE(fs::exists("SNAP0002.PCX"));
}

TEST_F(Video, RecordingSavesFramesAtTheMeasuredRate) {
    struct Case {
        const char* name;
        int fps;
        std::vector<int> saved, not_saved;
    } cases[] = {
        {"24 fps: every second frame from 6", 24, {6, 8, 10}, {5, 7, 9}},
        {"36 fps: every third", 36, {6, 9}, {7, 8, 10}},
        {"below 12 fps: every frame from 6", 5, {6, 7, 8, 9, 10}, {5}},
    };
    svmode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        recording = 0;
        framecount = 0;
        // The measured rate picks which frames are saved. Per the cases, 24 saves every second
        // frame, 36 every third, and anything below 12 saves every frame, all from frame 6.
        mem[fps] = c.fps;
        push_key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_0, KMOD_LCTRL | KMOD_LALT, '0');
        tecla();
        // Ten frames are presented while recording, so framecount ends at 10.
        for (int i = 0; i < 10; i++)
            volcado(frame);
        push_key(SDL_KEYDOWN, SDLK_9, KMOD_LCTRL | KMOD_LALT, '9');
        tecla();
        volcado(frame);  // Control+Alt+9 stops before this frame counts
        EXPECT_EQ(recording, 0);
        EXPECT_EQ(framecount, 10);
        char name[32];
        for (int n : c.saved) {
            std::snprintf(name, sizeof name, "out%05d.bmp", n);
            EXPECT_TRUE(fs::exists(name)) << name;
        }
        for (int n : c.not_saved) {
            std::snprintf(name, sizeof name, "out%05d.bmp", n);
            EXPECT_FALSE(fs::exists(name)) << name;
        }
        // Clearing the key flags and shift status keeps this case's held Control and Alt from
        // carrying into the next case.
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        mem[shift_status] = 0;
    }
}

TEST_F(Video, RecordingPastTheLimitQuits) {
    svmode();
    recording = 1;
    mem[fps] = 24;
    // With framecount already at maxframes, one more recorded frame sets alt_x, the quit request.
    framecount = maxframes;
    volcado(frame);
    EXPECT_EQ(alt_x, 1);
}

TEST_F(Video, AltEnterTogglesFullScreenAndBack) {
    svmode();
    ASSERT_FALSE(IsFullScreen(vga));
    // Each Alt+Enter press switches the mode, first to full screen (1) and then back (0). vga must
    // still be set after each switch.
    for (int want : {1, 0}) {
        push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
        push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 13);
        tecla();
        push_key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
        volcado(frame);
        EXPECT_EQ(fsmode, want);
        EXPECT_EQ(IsFullScreen(vga), want);
        ASSERT_NE(vga, nullptr);
    }
    fsmode = 1;  // wanted, but refused by nobody here: a mode change keeps it
    svmode();
    EXPECT_EQ(IsFullScreen(vga), 1);
    rvmode();  // the run-time never ends in full screen
    EXPECT_EQ(IsFullScreen(vga), 0);
    EXPECT_EQ(fsmode, 0);
}

TEST_F(Video, FullScreenOptionStartsInFullScreen) {
    options.fullscreen = true;
    svmode();
    EXPECT_EQ(fsmode, 1);
    EXPECT_EQ(IsFullScreen(vga), 1);
}

}  // namespace

namespace {

// The desktop that full screen takes, for the length of a test (the dummy driver has none).
struct Desktop {
    // The destructor sets the size back to 0 x 0, so a later test does not inherit this desktop.
    Desktop(int w, int h) { set_desktop_size(w, h); }
    ~Desktop() { set_desktop_size(0, 0); }
};

// The screen rows a picture stretched by --aspect shows from the top: each row once, every
// 5th (4, 9, 14 ...) twice.
std::vector<int> stretched_rows(int h) {
    // For h = 10 this gives 0 1 2 3 4 4 5 6 7 8 9 9, which is 12 rows. For h = 200 it gives the
    // 240 rows of a 4:3 picture.
    std::vector<int> rows;
    for (int y = 0; y < h; y++) {
        rows.push_back(y);
        if (y % 5 == 4) rows.push_back(y);
    }
    return rows;
}

uint8_t window_pixel(int x, int y) {
    // Rows are addressed through pitch, which can exceed the window's width.
    return static_cast<const uint8_t*>(vga->pixels)[size_t(y) * vga->pitch + size_t(x)];
}

TEST_F(Video, AspectStretchesRowsBySixFifthsWithAFixedPattern) {
    struct Case {
        const char* name;
        int w, h, scale;
        bool stretched;
    } cases[] = {
        {"320x200", 320, 200, 1, true},
        {"320x200 at scale 2", 320, 200, 2, true},
        {"640x400", 640, 400, 1, true},
        {"320x240 as it is", 320, 240, 1, false},
        {"640x480 at scale 2 as it is", 640, 480, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.aspect = true;
        options.scale = c.scale;
        // vga_an and vga_al are set to the case's width and height before svmode picks the window
        // size.
        vga_an = c.w;
        vga_al = c.h;
        svmode();
        std::vector<int> rows = c.stretched ? stretched_rows(c.h) : std::vector<int>();
        if (!c.stretched)
            for (int y = 0; y < c.h; y++)
                rows.push_back(y);
        ASSERT_EQ(vga->w, c.w * c.scale);
        // The window is as tall as the shown rows times the scale: 320x200 at scale 2 gives 240 ×
        // 2 = 480.
        ASSERT_EQ(vga->h, int(rows.size()) * c.scale);
        if (c.stretched) {
            ASSERT_EQ(vga->w * 3, vga->h * 4);  // the 4:3 shape
        }
        std::vector<uint8_t> screen(size_t(c.w) * size_t(c.h));
        // Two different frames: the doubled rows are the same ones in each.
        for (int pass = 0; pass < 2; pass++) {
            for (size_t i = 0; i < screen.size(); i++)
                screen[i] = uint8_t(i * 7 + i / size_t(c.w) * 13 + size_t(pass) * 101);
            volcado(screen.data());
            // Window row y shows screen row rows[y / scale]. At scale 2, window rows 8 to 11 all
            // show screen row 4, because rows[4] and rows[5] are both 4.
            for (int y = 0; y < vga->h; y++)
                for (int x = 0; x < vga->w; x++)
                    ASSERT_EQ(window_pixel(x, y),
                              screen[size_t(rows[size_t(y / c.scale)]) * size_t(c.w) +
                                     size_t(x / c.scale)])
                        << "pass " << pass << " at " << x << "," << y;
        }
    }
}

TEST_F(Video, FullScreenTakesTheDesktopAndCentresTheLargestWholeScale) {
    struct Case {
        const char* name;
        int desk_w, desk_h, scale;
        bool aspect;
        // k is the largest whole scale at which the picture fits the desktop. For 1920x1080 with
        // --aspect, 240 × 5 = 1200 is too tall, so k is 4, left is (1920 − 1280) / 2 = 320 and top
        // is (1080 − 960) / 2 = 60.
        int k, left, top, shown_h;
    } cases[] = {
        {"1024x768", 1024, 768, 1, false, 3, 32, 84, 200},
        {"1024x768 with --aspect", 1024, 768, 1, true, 3, 32, 24, 240},
        {"1920x1080, --scale ignored", 1920, 1080, 2, false, 5, 160, 40, 200},
        {"1920x1080 with --aspect", 1920, 1080, 1, true, 4, 320, 60, 240},
        {"a desktop as small as the screen", 320, 200, 1, false, 1, 0, 0, 200},
    };
    for (int i = 0; i < 768; i++)
        dac[i] = 40;
    dac[3 * 9] = dac[3 * 9 + 1] = dac[3 * 9 + 2] = 1;  // the darkest colour: the bars
    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint8_t(i % 9 == 0 ? 200 : i % 7);  // never colour 9
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The desktop size is set before the mode, since full screen takes its size from it.
        Desktop desktop(c.desk_w, c.desk_h);
        reset_video();
        options.fullscreen = true;
        options.aspect = c.aspect;
        options.scale = c.scale;
        svmode();
        // The palette is loaded before the frame is presented. In it only colour 9 is dark, and
        // every pixel outside the picture must read 9.
        set_dac();
        ASSERT_EQ(IsFullScreen(vga), 1);
        ASSERT_EQ(vga->w, c.desk_w);
        ASSERT_EQ(vga->h, c.desk_h);
        volcado(frame);
        const std::vector<int> rows = stretched_rows(200);
        for (int y = 0; y < vga->h; y++)
            for (int x = 0; x < vga->w; x++) {
                // Outside the k-scaled rectangle at (left, top) the pixel must be the bar colour.
                // Inside, it is frame pixel (px / k, row), where row goes through the stretched
                // rows when --aspect is on.
                const int px = x - c.left, py = y - c.top;
                const bool inside = px >= 0 && px < 320 * c.k && py >= 0 && py < c.shown_h * c.k;
                int want = 9;
                if (inside) {
                    const int row = c.aspect ? rows[size_t(py / c.k)] : py / c.k;
                    want = frame[row * 320 + px / c.k];
                }
                ASSERT_EQ(window_pixel(x, y), want) << x << "," << y;
            }
        // Each case leaves full screen before the next one sets its own desktop.
        rvmode();
    }
}

TEST_F(Video, PointerMapsThroughTheLayoutAndItsWarpStaysOnTheScreen) {
    struct Case {
        const char* name;
        bool full, aspect;
        int scale;
    } cases[] = {
        {"window", false, false, 1},
        {"window at scale 3", false, false, 3},
        {"window with --aspect at scale 2", false, true, 2},
        {"full screen with --aspect", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop(1024, 768);
        reset_video();
        options.fullscreen = c.full;
        options.aspect = c.aspect;
        options.scale = c.scale;
        svmode();
        // Every screen row and column: the warp lands where the motion maps back to it.
        for (int y = 199; y >= 0; y--) {
            // x runs over 318 down to 0 as y runs over 199 down to 0: for y = 199, x = 199 × 8 / 5
            // = 318.
            set_mouse(y * 8 / 5, y);
            // The pointer is set to −1 first, so a value left from the previous step cannot pass
            // the check.
            mouse->x = mouse->y = -1;
            tecla();
            ASSERT_EQ(mouse->x, y * 8 / 5) << "row " << y;
            ASSERT_EQ(mouse->y, y) << "row " << y;
        }
        // A warp past any edge stops at the screen's edge, as on every SDL 1.2 library.
        struct Warp {
            int x, y, want_x, want_y;
        } warps[] = {{500, 999, 319, 199}, {-50, -3, 0, 0}, {-1, 100, 0, 100}, {320, 7, 319, 7}};
        for (const Warp& w : warps) {
            set_mouse(w.x, w.y);
            mouse->x = mouse->y = -1;
            tecla();
            EXPECT_EQ(mouse->x, w.want_x) << w.x << "," << w.y;
            EXPECT_EQ(mouse->y, w.want_y) << w.x << "," << w.y;
        }
        // Full screen is left before the next case's desktop is set.
        rvmode();
    }
}

TEST_F(Video, PointerOnTheBarsOfFullScreenIsKeptOnTheScreen) {
    Desktop desktop(1024, 768);  // the picture at 3 x 3, from (32, 84) to (991, 683)
    options.fullscreen = true;
    svmode();
    struct Case {
        int wx, wy, want_x, want_y;
    } cases[] = {
        {32, 84, 0, 0}, {34, 86, 0, 0},        {35, 87, 1, 1},    {991, 683, 319, 199},
        {5, 5, 0, 0},   {1020, 760, 319, 199}, {500, 10, 156, 0}, {10, 400, 0, 105},
    };
    for (const Case& c : cases) {
        push_motion(c.wx, c.wy);
        readmouse();
        EXPECT_EQ(mouse->x, c.want_x) << c.wx << "," << c.wy;
        EXPECT_EQ(mouse->y, c.want_y) << c.wx << "," << c.wy;
    }
    rvmode();
}

TEST_F(Video, ScreenshotsAndDumpedFramesKeepTheGamesPixels) {
    zortest::ScratchCwd dir;
    Desktop desktop(1024, 768);
    options.fullscreen = true;
    options.aspect = true;
    options.scale = 2;
    options.dump_dir = "frames";
    fs::create_directory("frames");
    svmode();
    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint8_t(i * 3 + i / 320);
    push_key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
    push_key(SDL_KEYDOWN, SDLK_p, KMOD_LCTRL | KMOD_LALT, 'p');
    tecla();
    push_key(SDL_KEYUP, SDLK_p, KMOD_LCTRL | KMOD_LALT);
    volcado(frame);
    rvmode();
    // Although the window is full screen, stretched and scaled by 2, the dumped frame must be the
    // game's 320 x 200 pixels byte for byte.
    const zortest::Frame dumped = zortest::read_frame("frames/frame00000.bmp");
    ASSERT_EQ(dumped.w, 320);
    ASSERT_EQ(dumped.h, 200);
    EXPECT_EQ(dumped.pixels, std::vector<uint8_t>(frame, frame + 320 * 200));
    // The screenshot's PCX header: the last column and row of a 320 x 200 picture.
    const std::string pcx = zortest::read_file("SNAP0000.PCX");
    ASSERT_GE(pcx.size(), 128u);
    // In the PCX header, bytes 8 to 11 hold the last column and last row as 16-bit little-endian
    // values.
    EXPECT_EQ(uint8_t(pcx[8]) | uint8_t(pcx[9]) << 8, 319);
    EXPECT_EQ(uint8_t(pcx[10]) | uint8_t(pcx[11]) << 8, 199);
}

}  // namespace
