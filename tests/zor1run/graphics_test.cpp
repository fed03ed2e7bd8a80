// The graphics built-ins, called from assembled games: regions, drawing into the
// background and into graphics, pixels, control points, and the graphic lookup's errors.
// Also the frame cycle drawing processes and the mouse pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "harness.h"
#include "mini_game.h"

using namespace gfxtest;
using zortest::Game;

namespace {

// A game whose main process stores the value left by `call` in the global r, then ends.
std::string prog(const std::string& call, const std::string& before = "") {
    // r starts at -7 so a built-in that stores nothing shows, and px and py start at 11 and 22,
    // the values get_point leaves on a missing point. The `before` code runs first and stores its
    // own results into r, which the main call then overwrites.
    return "global r = -7\nglobal px = 11\nglobal py = 22\nmain:\n" + before + " lcar r\n " + call +
           "\n lasi\n lasp\n lret 0\n";
}

// Runs `game` and returns the game error it reported (0 when it ended normally).
int error_of(Game& game) {
    // The game error the run reported, or 0 when the run ended normally.
    return mini_game::error_of([&] { game.run(); });
}

// Background pixel at (x, y); copia2 rows are vga_an wide.
uint8_t bg(int x, int y) { return copia2[y * vga_an + x]; }

// A 4 x 3 graphic whose characters become pixel values 1 to 12; bg(3, 2) == 12 shows that 'C' is
// 12.
const std::vector<std::string> g4x3 = {"1234", "5678", "9ABC"};

TEST(GraphicsBuiltins, DefineRegion) {
    // The region is cut to the 320 x 200 screen before its size is checked. At x 330 the cut width
    // is negative, giving error 120, and that check comes before the region number's error 108.
    // Numbers 0 to 39 are accepted. t_region holds x0, x1, y0, y1, and x1 and y1 are exclusive.
    struct Case {
        const char* name;
        int n, x, y, w, h;
        int error;
        t_region want;
    } cases[] = {
        {"cut at the top left", 1, -10, -10, 50, 50, 0, {0, 40, 0, 40}},
        {"cut at the right", 1, 300, 0, 50, 10, 0, {300, 320, 0, 10}},
        {"cut at the bottom", 2, 0, 190, 10, 50, 0, {0, 10, 190, 200}},
        {"empty region accepted", 3, 5, 6, 0, 0, 0, {5, 5, 6, 6}},
        {"region 0 redefined", 0, 10, 20, 30, 40, 0, {10, 40, 20, 60}},
        {"negative width after the cut", 1, 330, 0, 50, 10, 120, {}},
        {"negative height", 1, 0, 0, 10, -1, 120, {}},
        {"number 40", 40, 0, 0, 10, 10, 108, {}},
        {"number -1", -1, 0, 0, 10, 10, 108, {}},
        {"bad size is found before the bad number", 40, 330, 0, 50, 10, 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(prog("call define_region " + std::to_string(c.n) + ", " + std::to_string(c.x) +
                       ", " + std::to_string(c.y) + ", " + std::to_string(c.w) + ", " +
                       std::to_string(c.h)));
        EXPECT_EQ(error_of(game), c.error);
        // A failed call leaves nothing to check in the region table.
        if (c.error) continue;
        EXPECT_EQ(game.global("r"), 1);
        EXPECT_EQ(region[c.n].x0, c.want.x0);
        EXPECT_EQ(region[c.n].x1, c.want.x1);
        EXPECT_EQ(region[c.n].y0, c.want.y0);
        EXPECT_EQ(region[c.n].y1, c.want.y1);
    }
}

// put and xput draw into the background through region 0 (put) or the given region.
TEST(GraphicsBuiltins, PutAndXputDrawTheBackground) {
    // put runs first, then define_region 4 cuts the screen at column 305 for the xput that
    // follows. The centre (0, 0) makes the top-left pixel the graphic's anchor.
    Game game(prog("call xput 1, 5, 306, 100, 0, 200, 1, 4",
                   " lcar r\n call put 1, 5, 319, 199\n lasi\n lasp\n"
                   " lcar r\n call define_region 4, 0, 0, 305, 200\n lasi\n lasp\n"));
    register_graphic(1, 5, make_graphic(g4x3, {{0, 0}}));
    EXPECT_EQ(error_of(game), 0);
    EXPECT_EQ(game.global("r"), 1);  // xput returns its first argument
    // put: the top left pixel lands on the screen's last pixel; the rest is cut.
    EXPECT_EQ(bg(319, 199), 1);
    EXPECT_EQ(bg(318, 199), 0);
    // xput: doubled and mirrored about the centre, so the box starts at 306 - 3 * 2; cut
    // at column 305 by region 4.
    std::string got;
    // Columns 299 to 306 of row 100, written as digits so the doubled, mirrored and cut span reads
    // at a glance.
    for (int x = 299; x < 307; x++)
        got += char('0' + bg(x, 100));
    EXPECT_EQ(got, "04433200");
    EXPECT_EQ(bg(300, 101), 4);
    // Rows 101 and 102 hold the graphic's second and third rows, mirrored and doubled like row 0.
    EXPECT_EQ(bg(300, 102), 8);
}

// put_screen clears the background and puts the graphic's top left on the screen's.
TEST(GraphicsBuiltins, PutScreen) {
    struct Case {
        const char* name;
        std::vector<Point> points;
    } cases[] = {{"centre (10, 5)", {{10, 5}}}, {"no points", {}}, {"centre (0, 0)", {{0, 0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(
            prog("call put_screen 1, 5", " lcar r\n call put_pixel 100, 100, 9\n lasi\n lasp\n"));
        register_graphic(1, 5, make_graphic(g4x3, c.points));
        EXPECT_EQ(error_of(game), 0);
        EXPECT_EQ(bg(0, 0), 1);
        EXPECT_EQ(bg(3, 2), 12);
        EXPECT_EQ(bg(4, 0), 0);
        EXPECT_EQ(bg(100, 100), 0);  // cleared
    }
}

// map_put and map_xput draw into another graphic of the same file, clipped to it.
TEST(GraphicsBuiltins, MapPutAndMapXput) {
    struct Case {
        const char* name;
        std::string call;
        std::vector<std::string> want;
        int error;
    } cases[] = {
        {"map_put at the centre",
         "call map_put 1, 2, 5, 1, 1",
         {"1.3...", "54....", "......", "......"},
         0},
        {"map_put cut at the bottom right",
         "call map_put 1, 2, 5, 5, 3",
         {"......", "......", "....1.", "....54"},
         0},
        {"map_xput mirrored",
         "call map_xput 1, 2, 5, 2, 1, 0, 100, 1",
         {".3.1..", "..45..", "......", "......"},
         0},
        {"map_xput doubled",
         "call map_xput 1, 2, 5, 2, 2, 0, 200, 0",
         {"11..33", "11..33", "5544..", "5544.."},
         0},
        {"missing target", "call map_put 1, 3, 5, 0, 0", {}, 121},
        {"missing source", "call map_put 1, 2, 6, 0, 0", {}, 121},
        {"source code out of range", "call map_put 1, 2, 1000, 0, 0", {}, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(prog(c.call));
        uint8_t* target = make_graphic({"......", "......", "......", "......"});
        register_graphic(1, 2, target);
        // The source's centre (1, 1) is its anchor, so map_put at (1, 1) lands its top-left at (0,
        // 0), and map_put at (5, 3) starts at (4, 2) and is cut at the target's edge.
        register_graphic(1, 5, make_graphic({"1.3", "54."}, {{1, 1}}));
        EXPECT_EQ(error_of(game), c.error);
        if (c.error) continue;
        Canvas view(6, 4);
        // make_graphic's record holds the pixels from offset 64; 24 bytes is the whole 6 x 4
        // target.
        std::copy(target + 64, target + 64 + 24, view.px.begin());
        EXPECT_EQ(join(view.rows()), join(c.want));
    }
}

// map_block_copy: the block at (x, y) of the source lands at (tx, ty) of the target, cut
// to the target; 0 is transparent; errors in the lookup's order, both codes checked.
TEST(GraphicsBuiltins, MapBlockCopy) {
    // Arguments are file, target, tx, ty, source, x, y, width, height. "block placed" copies the 2
    // x 2 "67"/"AB" from (1, 1) of g4x3 to (3, 2). Errors come in the lookup's order: file 109,
    // code 110, file not loaded 111, missing record 121.
    struct Case {
        const char* name;
        std::string args;
        std::vector<std::string> want;
        int error;
    } cases[] = {
        {"block placed", "1, 2, 3, 2, 5, 1, 1, 2, 2", {"......", "......", "...67.", "...AB."}, 0},
        {"cut on the left",
         "1, 2, -1, 0, 5, 1, 0, 3, 1",
         {"34....", "......", "......", "......"},
         0},
        {"cut at the bottom right",
         "1, 2, 4, 3, 5, 0, 0, 4, 3",
         {"......", "......", "......", "....12"},
         0},
        {"zero in the source keeps the target",
         "1, 2, 0, 0, 6, 0, 0, 2, 1",
         {"Z7....", "......", "......", "......"},
         0},
        {"wholly outside: nothing, no error",
         "1, 2, 10, 0, 5, 0, 0, 2, 2",
         {"......", "......", "......", "......"},
         0},
        {"file 64", "64, 2, 0, 0, 5, 0, 0, 1, 1", {}, 109},
        {"target code 0", "1, 0, 0, 0, 5, 0, 0, 1, 1", {}, 110},
        {"source code 1000", "1, 2, 0, 0, 1000, 0, 0, 1, 1", {}, 110},
        {"file not loaded before missing graphics", "7, 3, 0, 0, 4, 0, 0, 1, 1", {}, 111},
        {"target missing", "1, 3, 0, 0, 5, 0, 0, 1, 1", {}, 121},
        {"source missing", "1, 2, 0, 0, 4, 0, 0, 1, 1", {}, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(prog("call map_block_copy " + c.args));
        uint8_t* target = make_graphic({"Z.....", "......", "......", "......"});
        register_graphic(1, 2, target);
        register_graphic(1, 5, make_graphic(g4x3, {{3, 2}}));  // the centre plays no part
        register_graphic(1, 6, make_graphic({".7"}));
        EXPECT_EQ(error_of(game), c.error);
        if (c.error) continue;
        EXPECT_EQ(game.global("r"), 1);
        Canvas view(6, 4);
        std::copy(target + 64, target + 64 + 24, view.px.begin());
        std::vector<std::string> want = c.want;
        // The target's top-left 'Z' stays unless a case writes there, so the expected rows are
        // given with '.' there instead of repeating it.
        if (want[0][0] == '.') want[0][0] = 'Z';
        EXPECT_EQ(join(view.rows()), join(want));
    }
}

TEST(GraphicsBuiltins, Pixels) {
    struct Case {
        const char* name;
        std::string before, call;
        int want;
    } cases[] = {
        {"get_pixel reads what put_pixel wrote",
         " lcar r\n call put_pixel 5, 6, 0x1AB\n lasi\n lasp\n", "call get_pixel 5, 6", 0xAB},
        {"put_pixel returns its first argument", "", "call put_pixel 5, 6, 1", 5},
        {"get_pixel left of the screen", " lcar r\n call put_pixel 0, 0, 3\n lasi\n lasp\n",
         "call get_pixel -1, 0", 0},
        {"get_pixel right of the screen", " lcar r\n call put_pixel 319, 0, 3\n lasi\n lasp\n",
         "call get_pixel 320, 0", 0},
        {"get_pixel below the screen", "", "call get_pixel 0, 200", 0},
        {"map_get_pixel", "", "call map_get_pixel 1, 5, 3, 2", 12},
        {"map_get_pixel outside", "", "call map_get_pixel 1, 5, 4, 0", 0},
        {"map_put_pixel then map_get_pixel",
         " lcar r\n call map_put_pixel 1, 5, 0, 2, 0x233\n lasi\n lasp\n",
         "call map_get_pixel 1, 5, 0, 2", 0x33},
        {"map_put_pixel outside changes nothing",
         " lcar r\n call map_put_pixel 1, 5, 0, 3, 7\n lasi\n lasp\n",
         "call map_get_pixel 1, 5, 0, 2", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(prog(c.call, c.before));
        register_graphic(1, 5, make_graphic(g4x3));
        EXPECT_EQ(error_of(game), 0);
        EXPECT_EQ(game.global("r"), c.want);
    }
}

TEST(GraphicsBuiltins, GetPoint) {
    struct Case {
        const char* name;
        int n;
        // Point 1 is stored as (65535, 300), and its x reads back as -1. Points 0 and 1 exist, so
        // index 2, like -1, leaves px and py untouched.
        int px, py;
    } cases[] = {
        {"point 0", 0, 1, 2},
        {"point 1 read as signed", 1, -1, 300},
        {"point -1 leaves the variables", -1, 11, 22},
        {"point npuntos leaves the variables", 2, 11, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(prog("call get_point 1, 5, " + std::to_string(c.n) + ", px, py"));
        register_graphic(1, 5, make_graphic(g4x3, {{1, 2}, {65535, 300}}));
        EXPECT_EQ(error_of(game), 0);
        EXPECT_EQ(game.global("r"), 0);
        EXPECT_EQ(game.global("px"), c.px);
        EXPECT_EQ(game.global("py"), c.py);
    }
}

// get_real_point: the control point where the process shows it, moved, mirrored, scaled
// and rotated like the sprite, in the process's resolution.
TEST(GraphicsBuiltins, GetRealPoint) {
    struct Case {
        const char* name;
        // The 9 x 9 graphic has its centre at (4, 4), and point 1 is at (8, 0): plain gives (104,
        // 46). Mirroring both ways gives (96, 54). Half size halves the offset to (102, 48). With
        // resolution 10, (1005, 507) is taken as (100, 50), and the result (104, 46) is scaled
        // back to (1040, 460).
        int x, y, angle, size, flags, resolution, n;
        int want_x, want_y;
        int error;
    } cases[] = {
        {"plain", 100, 50, 0, 100, 0, 0, 1, 104, 46, 0},
        {"mirrored both ways", 100, 50, 0, 100, 3, 0, 1, 96, 54, 0},
        {"half size", 100, 50, 0, 50, 0, 0, 1, 102, 48, 0},
        {"half size mirrored", 100, 50, 0, 50, 1, 0, 1, 98, 48, 0},
        {"resolution 10 loses the units digit", 1005, 507, 0, 100, 0, 10, 1, 1040, 460, 0},
        {"the centre itself, rotated", 100, 50, 30000, 100, 0, 0, 0, 100, 50, 0},
        {"quarter turn: up goes left", 100, 50, 90000, 100, 0, 0, 2, 96, 50, 0},
        {"quarter turn: right goes up (truncated)", 100, 50, 90000, 100, 0, 0, 3, 99, 46, 0},
        {"quarter turn, double size, mirrored (truncated)", 100, 50, 90000, 200, 1, 0, 2, 107, 50,
         0},
        {"point 4 does not exist", 100, 50, 0, 100, 0, 0, 4, 0, 0, 133},
        {"negative point", 100, 50, 0, 100, 0, 0, -1, 0, 0, 133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the code that stores v into the named local of the running process.
        auto set = [](const char* loc, int v) {
            return " lea " + std::string(loc) + "\n lcar " + std::to_string(v) + "\n lasi\n lasp\n";
        };
        Game game(prog("call get_real_point " + std::to_string(c.n) + ", px, py",
                       set("_File", 1) + set("_Graph", 5) + set("_X", c.x) + set("_Y", c.y) +
                           set("_Angle", c.angle) + set("_Size", c.size) + set("_Flags", c.flags) +
                           set("_Resolution", c.resolution)));
        // 9 x 9, centre (4, 4); point 1 four right and four up; point 2 straight up, point
        // 3 straight right.
        std::vector<std::string> art(9, ".........");
        register_graphic(1, 5, make_graphic(art, {{4, 4}, {8, 0}, {4, 0}, {8, 4}}));
        EXPECT_EQ(error_of(game), c.error);
        if (c.error) continue;
        EXPECT_EQ(game.global("r"), c.n);
        EXPECT_EQ(game.global("px"), c.want_x);
        EXPECT_EQ(game.global("py"), c.want_y);
    }
}

// With the partial restore (the default restore_type 0) what the background built-ins
// draw reaches the frame buffer in the next frame, whole, not only where sprites pass.
TEST(GraphicsBuiltins, BackgroundDrawingShowsWithThePartialRestore) {
    struct Case {
        const char* name;
        const char* calls;
        bool blank;  // the background ends all 0
    } cases[] = {
        {"put_screen", " call put_screen 1, 5\n lasp\n", false},
        {"put and put_pixel", " call put 1, 5, 200, 150\n lasp\n call put_pixel 7, 8, 9\n lasp\n",
         false},
        {"xput", " call xput 1, 5, 100, 50, 90000, 300, 0, 0\n lasp\n", false},
        {"clear_screen after a frame",
         " call put_screen 1, 5\n lasp\n lfrm 0\n call clear_screen\n lasp\n", true},
    };
    const size_t screen = size_t(320) * 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(std::string("main:\n") + c.calls + "loop:\n lfrm 0\n ljmp loop\n");
        register_graphic(1, 5, make_graphic(g4x3, {{0, 0}}));
        // The test depends on the default partial restore type.
        ASSERT_EQ(mem[restore_type], 0);
        game.frames(3);
        // After three frames the frame buffer must equal the whole background, not only where
        // sprites passed.
        EXPECT_EQ(std::memcmp(copia, copia2, screen), 0);
        // In the clear_screen case the frame buffer must also follow the background back to all 0.
        EXPECT_EQ(size_t(std::count(copia2, copia2 + screen, 0)) == screen, c.blank);
    }
}

TEST(GraphicsBuiltins, ClearScreen) {
    // r is set from get_pixel after clear_screen, so the 9 drawn before must be gone.
    Game game("global r = 5\nglobal s\nmain:\n call put_pixel 3, 3, 9\n lasp\n"
              " call clear_screen\n lcar s\n lcar 1\n lasi\n lasp\n lcar r\n call get_pixel 3, 3\n"
              " lasi\n lasp\n lret 0\n");
    EXPECT_EQ(error_of(game), 0);
    EXPECT_EQ(game.global("r"), 0);
}

// Every built-in that names a graphic goes through the lookup: file, code, loaded file,
// record, in that order.
TEST(GraphicsBuiltins, LookupErrorOrder) {
    // Each call takes the file at %F and a graphic code at %G. map_put puts %G in the source
    // position, with 5 as a valid target.
    const char* calls[] = {
        "call xput %F, %G, 0, 0, 0, 100, 0, 0",
        "call put %F, %G, 0, 0",
        "call put_screen %F, %G",
        "call map_xput %F, %G, 5, 0, 0, 0, 100, 0",
        "call map_put %F, 5, %G, 0, 0",
        "call map_put_pixel %F, %G, 0, 0, 1",
        "call map_get_pixel %F, %G, 0, 0",
        "call get_point %F, %G, 0, px, py",
        "call map_block_copy %F, %G, 0, 0, 5, 0, 0, 1, 1",
    };
    struct Case {
        const char* name;
        // file 64 with code 5000 has both arguments bad, and the file error 109 wins, showing the
        // order.
        int file, graph, error;
    } cases[] = {
        {"file 64", 64, 5000, 109},  {"file -1", -1, 5, 109},   {"code 0", 1, 0, 110},
        {"code 1000", 1, 1000, 110}, {"not loaded", 9, 5, 111}, {"no record", 1, 6, 121},
    };
    for (const char* call : calls)
        for (const Case& c : cases) {
            std::string text = call;
            // Only the first occurrence of each placeholder is replaced; each call holds one of
            // each.
            text.replace(text.find("%F"), 2, std::to_string(c.file));
            text.replace(text.find("%G"), 2, std::to_string(c.graph));
            SCOPED_TRACE(text + ": " + c.name);
            Game game(prog(text));
            register_graphic(1, 5, make_graphic(g4x3));
            EXPECT_EQ(error_of(game), c.error);
        }
}

// The frame cycle draws processes by their locals and the mouse pointer from its record.
TEST(GraphicsBuiltins, FrameCycleDrawsProcessesAndPointer) {
    // The process shows graphic 5 of file 1 at (40, 30) with flag 1, and the pointer uses graphic
    // 6, a single 'Z' pixel.
    Game game(" global done\nmain:\n"
              " lea _File\n lcar 1\n lasi\n lasp\n"
              " lea _Graph\n lcar 5\n lasi\n lasp\n"
              " lea _X\n lcar 40\n lasi\n lasp\n"
              " lea _Y\n lcar 30\n lasi\n lasp\n"
              " lea _Flags\n lcar 1\n lasi\n lasp\n"
              " lcar mouse.file\n lcar 1\n lasi\n lasp\n"
              " lcar mouse.graph\n lcar 6\n lasi\n lasp\n"
              "loop:\n lfrm 0\n ljmp loop\n");
    register_graphic(1, 5, make_graphic(g4x3, {{0, 0}}));
    register_graphic(1, 6, make_graphic({"Z"}));
    ASSERT_EQ(game.frames(2), 2);
    // The newest process in the list, whose drawn box is read below.
    const int p = game.processes().back();
    EXPECT_EQ(copia[30 * vga_an + 40], 1);  // mirrored: the centre column keeps its pixel
    // Mirrored about its centre column 0, the first row "1234" spans columns 37 to 40 as 4, 3, 2,
    // 1. The box recorded in _x0 to _y1 is therefore 37 to 40 across and 30 to 32 down.
    EXPECT_EQ(copia[30 * vga_an + 37], 4);
    EXPECT_EQ(mem[p + _x0], 37);
    EXPECT_EQ(mem[p + _y0], 30);
    EXPECT_EQ(mem[p + _x1], 40);
    EXPECT_EQ(mem[p + _y1], 32);
    // 'Z' becomes pixel value 35 at the pointer's position.
    EXPECT_EQ(copia[mouse->y * vga_an + mouse->x], 35);
}

}  // namespace
