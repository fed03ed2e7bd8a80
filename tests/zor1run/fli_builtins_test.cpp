// The animation built-ins as a game sees them: start_fli, frame_fli, end_fli and reset_fli,
// their results, messages and errors, and the frames and palette the player is shown.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../shared/run/flic_fixture.h"
#include "framedump.h"
#include "harness.h"
#include "inter.h"
#include "mini_game.h"
#include "palette.h"
#include "pcx.h"
#include "run.h"

using flic::Bytes;
using flic::chunk;
using flic::Data;
using flic::frame;

namespace {

// Dispatcher codes of the built-ins these tests call directly through mini_game::call, bypassing
// any game code.
enum Code { set_mode_ = 36, start_fli_ = 43, frame_fli_ = 44, end_fli_ = 45, reset_fli_ = 46 };

// Game text the tests load: the text symbols a and b name the two files, and g.sym passes them to
// start_fli. Main loops on lfrm forever, so the game never ends on its own while the animation
// built-ins are called from outside.
constexpr const char* anim_game = "text a \"a.flc\"\n"
                                  "text b \"b.flc\"\n"
                                  "main:\n"
                                  " lfrm 0\n"
                                  " ljmp main\n";

struct AnimGame : zortest::Game {
    // Both id and ide are set to id_start before any built-in is called directly, since the game
    // has not run a frame yet.
    AnimGame() : Game(anim_game) { id = ide = id_start; }
};

// n frames; frame k paints the whole 4 x 2 animation with colour k.
Bytes numbered(int n, uint16_t magic = 0xAF12) {
    std::vector<Bytes> frames;
    // Frames count from 1, so the frame number frame_fli returns equals the colour it paints.
    // After frame k, every pixel inside the animation in copia2 holds k.
    for (int k = 1; k <= n; k++)
        frames.push_back(frame({chunk(15, Data{1, 4, k, 1, 4, k})}));
    // The magic is a parameter so Headers can play FLI, FLC and unknown magics with the same
    // frames; every animation here is 4 pixels wide and 2 high.
    return flic::file(magic, 4, 2, frames);
}

void write(const std::string& name, const Bytes& b) {
    // An ASSERT inside a void helper only leaves this function, so the calling test goes on after
    // a failed write.
    ASSERT_TRUE(zortest::write_file(name, flic::text(b)));
}

std::vector<int32_t> frame_results(int calls) {
    std::vector<int32_t> r;
    for (int i = 0; i < calls; i++)
        r.push_back(mini_game::call(frame_fli_, {}));
    return r;
}

int open_descriptors() {
    int n = 0;
    // The count includes the entries for the directory itself and the handle opendir holds, so
    // only the difference between two counts means anything; if the directory cannot be opened the
    // count is 0.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            n++;
        closedir(d);
    }
    return n;
}

TEST(StartFli, TenFramesThenZeroForEveryLaterCall) {
    zortest::ScratchCwd dir;
    AnimGame g;
    write("a.flc", numbered(10));
    // start_fli prints the Loaded and Frames lines, so stdout is captured to check them.
    testing::internal::CaptureStdout();
    // start_fli returns the frame count read from the header.
    EXPECT_EQ(mini_game::call(start_fli_, {g.sym("a"), 0, 0}), 10);
    // Thirteen calls: frames 1 to 10, then 0 on each later call, because playback does not loop
    // back to the start.
    EXPECT_EQ(frame_results(13), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loaded a.flc\nFrames: 10\n");
    EXPECT_EQ(copia2[0], 10);  // the last frame stays in the background
    // copia2 rows are vga_an wide, so this is x 3 of row 1, the animation's bottom-right pixel.
    EXPECT_EQ(copia2[vga_an + 3], 10);
    EXPECT_EQ(copia2[4], 0);  // right of the animation
}

TEST(StartFli, Headers) {
    // Each case writes a.flc, starts it and plays one frame. A header that passes prints two lines
    // and draws frame 1. A rejected header ends the program with status 1 and error 130. The
    // no-frames case shows the header is printed before a count of 0 is refused.
    struct Case {
        const char* name;
        Bytes file;
        int error;          // 0: plays
        std::string shown;  // printed before the report
    } cases[] = {
        {"FLC plays", numbered(2, 0xAF12), 0, "Loaded a.flc\nFrames: 2\n"},
        {"FLI plays", numbered(2, 0xAF11), 0, "Loaded a.flc\nFrames: 2\n"},
        {"magic 0x1234", numbered(2, 0x1234), 130, "Wrong header"},
        {"shorter than its header",
         [] {
             Bytes b = numbered(2);
             // A FLIC header is 128 bytes, so 100 bytes leaves it incomplete; the shown result is
             // a wrong-header error.
             b.resize(100);
             return b;
         }(),
         130, "Wrong header"},
        {"no frames", flic::flc(4, 2, {frame({})}, 0), 130, "Loaded a.flc\nFrames: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory and game per case, so neither files nor an open animation carry over.
        zortest::ScratchCwd dir;
        AnimGame g;
        write("a.flc", c.file);
        zortest::Ended end = zortest::capture_end([&] {
            mini_game::call(start_fli_, {g.sym("a"), 0, 0});
            // frame_fli is also called so that a header that passes must draw frame 1, checked
            // through copia2[0].
            mini_game::call(frame_fli_, {});
        });
        if (c.error == 0) {
            EXPECT_FALSE(end.ended);
            EXPECT_EQ(end.output, c.shown);
            EXPECT_EQ(copia2[0], 1);
        } else {
            EXPECT_TRUE(end.ended);
            EXPECT_EQ(end.status, 1);
            // The report follows whatever was printed before it and names start_fli as the failing
            // built-in.
            EXPECT_EQ(end.output, c.shown + mini_game::report(c.error, "start_fli"));
        }
    }
}

TEST(StartFli, FileNotFound) {
    zortest::ScratchCwd dir;
    AnimGame g;
    zortest::Ended end = zortest::capture_end([&] {
        // No a.flc was written into the fresh directory, so the open fails with error 147.
        mini_game::call(start_fli_, {g.sym("a"), 0, 0});
    });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    // Searched for, not compared, because the output before the report is not fixed here.
    EXPECT_NE(end.output.find(mini_game::report(147, "start_fli")), std::string::npos);
}

TEST(FrameFli, WithoutAnOpenAnimation) {
    zortest::ScratchCwd dir;
    AnimGame g;
    write("a.flc", numbered(3));
    testing::internal::CaptureStdout();
    // With nothing open, frame_fli returns 0 and draws nothing.
    EXPECT_EQ(frame_results(2), (std::vector<int32_t>{0, 0}));  // before start_fli
    mini_game::call(start_fli_, {g.sym("a"), 0, 0});
    EXPECT_EQ(frame_results(1), (std::vector<int32_t>{1}));
    mini_game::call(reset_fli_, {});  // no effect
    // Playback continues at 2, so reset_fli did not rewind while nothing was finished.
    EXPECT_EQ(frame_results(1), (std::vector<int32_t>{2}));
    mini_game::call(end_fli_, {});
    EXPECT_EQ(frame_results(2), (std::vector<int32_t>{0, 0}));  // after end_fli
    testing::internal::GetCapturedStdout();
    // After end_fli the background keeps the last frame drawn, 2.
    EXPECT_EQ(copia2[0], 2);
}

TEST(StartFli, WhileOpenClosesTheEarlierAnimation) {
    zortest::ScratchCwd dir;
    AnimGame g;
    write("a.flc", numbered(5));
    // Past the 128-byte file header, the 16-byte frame header and the 6-byte chunk header,
    // positions 2 and 5 of the chunk data are the two colour bytes of {1, 4, k, 1, 4, k}.
    Bytes b = numbered(2);
    b[128 + 16 + 6 + 2] = 7;  // b's first frame is colour 7
    b[128 + 16 + 6 + 5] = 7;
    write("b.flc", b);
    testing::internal::CaptureStdout();
    // Taken before any animation is open, so each later count is relative to this one.
    const int before = open_descriptors();
    mini_game::call(start_fli_, {g.sym("a"), 0, 0});
    frame_results(2);
    // Starting b while a is open returns b's own frame count.
    EXPECT_EQ(mini_game::call(start_fli_, {g.sym("b"), 0, 0}), 2);
    EXPECT_EQ(open_descriptors(), before + 1);  // only b is open
    // b plays from its own first frame: the two frames of a already played do not carry over.
    EXPECT_EQ(frame_results(3), (std::vector<int32_t>{1, 2, 0}));
    // Colour 2 is b's second frame; its first frame was changed to colour 7.
    EXPECT_EQ(copia2[0], 2);
    mini_game::call(end_fli_, {});
    // After end_fli, b's descriptor is closed as well, and the count is back where it started.
    EXPECT_EQ(open_descriptors(), before);
    testing::internal::GetCapturedStdout();
}

// A change of screen mode frees the background the animation was decoding into: the
// animation goes on into the new background, cut to its size.
TEST(FrameFli, GoesOnIntoTheNewBackgroundAfterSetMode) {
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<uint8_t> rows;  // the new background's top-left 4 x 2 after frame 2
    } cases[] = {
        {"a larger screen", 640480, {2, 2, 2, 2, 2, 2, 2, 2}},
        {"a screen smaller than the animation", 3001, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        AnimGame g;
        write("a.flc", numbered(3));
        testing::internal::CaptureStdout();
        mini_game::call(start_fli_, {g.sym("a"), 0, 0});
        EXPECT_EQ(frame_results(1), (std::vector<int32_t>{1}));
        mini_game::call(set_mode_, {c.mode});
        EXPECT_EQ(frame_results(1), (std::vector<int32_t>{2}));
        testing::internal::GetCapturedStdout();
        // The compare window is clipped to the new screen, so a smaller screen compares only the
        // pixels it has.
        const int w = std::min(vga_an, 4), h = std::min(vga_al, 2);
        std::vector<uint8_t> shown;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                shown.push_back(copia2[y * vga_an + x]);
        EXPECT_EQ(shown, c.rows);
        // The right-of-animation check needs a screen wider than the 4-pixel animation.
        if (vga_an > 4) {
            EXPECT_EQ(copia2[4], 0);  // right of the animation
        }
        // end_fli is called so no animation stays open into the next case.
        mini_game::call(end_fli_, {});
    }
}

TEST(FrameFli, DamagedFiles) {
    // Two whole-frame paints, colour 1 and colour 2, used to build the damaged files below.
    const Bytes paint1 = chunk(15, Data{1, 4, 1, 1, 4, 1});
    const Bytes paint2 = chunk(15, Data{1, 4, 2, 1, 4, 2});
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int32_t> results;  // of frame_fli, in order
        std::string out;               // printed after "Frames: N\n"
        int background;                // pixel 0 of the background at the end
        bool ends = false;             // the program ends with status 1
    } cases[] = {
        {"a prefix frame counts and draws nothing",
         flic::flc(4, 2, {frame({paint1}, 0xF100), frame({paint2})}),
         {1, 2, 0},
         "",
         2},
        {"a bad frame magic ends playback quietly",
         flic::flc(4, 2, {frame({paint1}), frame({paint2}, 0x1234), frame({paint1})}),
         {1, 0, 0},
         "Frame failure -- corrupt file?Frame failure -- corrupt file?",
         1},
        {"the header counts more frames than the file holds",
         flic::flc(4, 2, {frame({paint1}), frame({paint2})}, 5),
         {1, 2, 0, 0},
         "Frame failure -- corrupt file?Frame failure -- corrupt file?",
         2},
        {"a frame size below its header",
         flic::flc(4, 2, {frame({paint1}), frame({paint2}, 0xF1FA, -1, 10)}),
         {1, 0},
         "Frame failure -- corrupt file?",
         1},
        {"an empty last frame at the end of the file plays",
         flic::flc(4, 2, {frame({paint1}), frame({})}),
         {1, 2, 0},
         "",
         1},
        {"more chunks counted than the frame holds",
         flic::flc(4, 2, {frame({paint1}, 0xF1FA, 40), frame({paint2}, 0xF1FA, 7)}),
         {1, 2, 0},
         "",
         2},
        {"a frame body the file does not hold ends the program",
         [&] {
             Bytes f = flic::flc(4, 2, {frame({paint1}), frame({paint2})});
             // Cutting paint2's bytes leaves frame 2's header claiming a body the file does not
             // hold. Reading it ends the program with "Can't read flx file" instead of returning
             // 0.
             f.resize(f.size() - paint2.size());  // the second header only
             return f;
         }(),
         {1},
         "Can't read flx file",
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::ScratchCwd dir;
        AnimGame g;
        write("a.flc", c.file);
        std::vector<int32_t> results;
        zortest::Ended end = zortest::capture_end([&] {
            mini_game::call(start_fli_, {g.sym("a"), 0, 0});
            // When the case ends the program, one extra call is made. That ending call never
            // returns a result, so only the earlier results are pushed.
            for (size_t k = 0; k < c.results.size() + (c.ends ? 1 : 0); k++)
                results.push_back(mini_game::call(frame_fli_, {}));
        });
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(end.ended, c.ends);
        if (c.ends) { EXPECT_EQ(end.status, 1); }
        const size_t at = end.output.find("Frames: ");
        // A failed ASSERT returns from the whole test, so the cases after a missing Frames line
        // are skipped.
        ASSERT_NE(at, std::string::npos);
        // Only the text after the Frames line is compared, so the cases need not repeat the load
        // lines.
        EXPECT_EQ(end.output.substr(end.output.find('\n', at) + 1), c.out);
        EXPECT_EQ(copia2[0], c.background);
    }
}

// What the player sees: with the default partial restore the whole frame shows in the same
// frame it is decoded, and the frame files and screenshots carry the animation's colours.
TEST(FrameFli, ShownInDumpedFramesAndScreenshots) {
    zortest::ScratchCwd dir;
    zortest::Game g("text a \"a.flc\"\n"
                    " global n\n"
                    "main:\n"
                    " call start_fli a, 0, 0\n"
                    " lasp\n"
                    "loop:\n"
                    " call frame_fli\n"
                    " lasp\n"
                    " lfrm 0\n"
                    " ljmp loop\n");
    // The start-up fade is over and the game's palette is grey: the animation's colours
    // replace it where its chunks say, until the game's next palette output.
    std::memset(paleta, 20, sizeof paleta);
    std::memcpy(dac, paleta, sizeof dac);
    now_dacout_r = now_dacout_g = now_dacout_b = dacout_r = dacout_g = dacout_b = 0;
    activar_paleta = 0;
    set_dac();
    // Frame dumps go into the scratch directory as frame00000.bmp and frame00001.bmp, the names
    // read back below.
    dump_dir = ".";
    // A COLOR_256 chunk body: one packet that skips colour 0 and sets 2 colours from 8-bit
    // triples. Colour 1 becomes (250, 10, 20) and colour 2 becomes (30, 40, 50).
    Data pal = Data{}.w16(1).b({1, 2, 250, 10, 20, 30, 40, 50});
    write("a.flc", flic::flc(4, 2,
                             {frame({chunk(4, pal), chunk(15, Data{1, 4, 1, 1, -4, 2, 1, 2, 1})}),
                              frame({chunk(12, Data{}.w16(1).w16(1).b({1, 2, -2, 0}))})}));
    testing::internal::CaptureStdout();
    // Each of the two frames runs frame_fli and is dumped.
    ASSERT_EQ(g.frames(2), 2);
    // snapshot writes SNAP0000.PCX of the frame buffer, which is checked for its palette at the
    // end.
    snapshot(copia, vga_an, vga_al);
    testing::internal::GetCapturedStdout();
    // The grey 20 in paleta shows as 80 in the files, four times the 6-bit value. Bytes 3 to 8 are
    // colours 1 and 2 as the chunk set them, taken as 8-bit values.
    std::vector<uint8_t> want_pal(768, 80);
    const uint8_t set[] = {250, 10, 20, 30, 40, 50};
    std::copy(std::begin(set), std::end(set), want_pal.begin() + 3);
    for (int f = 0; f < 2; f++) {
        SCOPED_TRACE(f);
        char name[32];
        std::snprintf(name, sizeof name, "frame%05d.bmp", f);
        std::vector<uint8_t> shown(size_t(vga_an) * size_t(vga_al), 0);
        // Per dumped frame, the animation's top-left 4 x 2; the rest of the screen is 0.
        const uint8_t rows[2][2][4] = {{{1, 1, 1, 1}, {2, 1, 2, 1}}, {{1, 1, 1, 1}, {2, 1, 0, 0}}};
        for (int y = 0; y < 2; y++)
            std::memcpy(&shown[size_t(y) * size_t(vga_an)], rows[f][y], 4);
        EXPECT_EQ(zortest::read_bytes(name),
                  bmp_8bit_rgb(shown.data(), vga_an, vga_al, want_pal.data()));
    }
    const std::vector<uint8_t> pcx = zortest::read_bytes("SNAP0000.PCX");
    // A 256-colour PCX ends with a marker byte and 768 palette bytes, so more than 769 bytes must
    // be present.
    ASSERT_GT(pcx.size(), 769u);
    EXPECT_EQ(std::vector<uint8_t>(pcx.end() - 768, pcx.end()), want_pal);
}

}  // namespace
