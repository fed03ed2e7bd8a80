// out_region and graphic_info through the real dispatcher: boxes of plain, mirrored,
// scaled and sub-pixel positioned graphics against regions, view tables, scroll planes,
// and the errors in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "mini_game.h"
#include "planes.h"

using gfxtest::make_graphic;
using gfxtest::Point;
using gfxtest::register_graphic;
using gfxtest::solid;
using mini_game::add_process;
using mini_game::call;
using mini_game::error_of;
using mini_game::IdleGame;
using mini_game::place;
using mini_game::Proc;

namespace {

enum Code { out_region_ = 6, graphic_info_ = 7, define_region_ = 22 };

// A 32 x 32 graphic without control points, and the same with point 0 at (0, 0).
struct Graphics {
    // File 1 gets: 1 a plain 32 x 32, 2 the same with point 0 at its corner, 3 an 8 x 8, and 4 a
    // 32 x 32 with point 0 at its centre.
    Graphics() {
        register_graphic(1, 1, make_graphic(solid(32, 32)));
        register_graphic(1, 2, make_graphic(solid(32, 32), {{0, 0}}));
        register_graphic(1, 3, make_graphic(solid(8, 8)));
        register_graphic(1, 4, make_graphic(solid(32, 32), {{16, 16}}));
    }
};

TEST(OutRegion, BoxesAgainstRegions) {
    // A default Proc is graphic 1 at (100, 100), as the first case's name shows. The box is
    // inclusive and a region's end exclusive: box 84..115 (100 - 16 to 100 + 15) misses a region
    // ending at 84 but meets one ending at 85, and meets a region starting at 115 but not one
    // starting at 116.
    struct Case {
        const char* name;
        Proc p;
        t_region r;
        // want is 1 when out of the region. Mirrored graphic 2 puts point 0 on the right edge,
        // giving 100 - 31 = 69 to 100; size 50 halves graphic 4 to 16 pixels about its centre,
        // 92..107; resolution 10 reads X 1005 as 100; a quarter turn leaves the box starting
        // between 83 and 85.
        int want;
    } cases[] = {
        {"32x32 at 100: box 84..115, region ends at 84", {}, {0, 84, 0, 200}, 1},
        {"region ends at 85", {}, {0, 85, 0, 200}, 0},
        {"region starts at 116", {}, {116, 320, 0, 200}, 1},
        {"region starts at 115", {}, {115, 320, 0, 200}, 0},
        {"region above the box", {}, {0, 320, 0, 84}, 1},
        {"region below the box", {}, {0, 320, 116, 200}, 1},
        {"mirrored with point 0 at 0,0: box 69..100, region ends at 69",
         {.graph = 2, .flags = 1},
         {0, 69, 0, 200},
         1},
        {"mirrored: region ends at 70", {.graph = 2, .flags = 1}, {0, 70, 0, 200}, 0},
        {"mirrored: region starts at 101", {.graph = 2, .flags = 1}, {101, 320, 0, 200}, 1},
        {"mirrored: region starts at 100", {.graph = 2, .flags = 1}, {100, 320, 0, 200}, 0},
        {"size 50, pivot 16,16: box 92..107, region ends at 92",
         {.graph = 4, .size = 50},
         {0, 92, 0, 200},
         1},
        {"size 50: region ends at 93", {.graph = 4, .size = 50}, {0, 93, 0, 200}, 0},
        {"size 50: region starts at 108", {.graph = 4, .size = 50}, {108, 320, 0, 200}, 1},
        {"size 50: region starts at 107", {.graph = 4, .size = 50}, {107, 320, 0, 200}, 0},
        {"resolution 10, X 1005 is x 100",
         {.x = 1005, .y = 1000, .resolution = 10},
         {0, 85, 0, 200},
         0},
        {"resolution 10, box ends at 115",
         {.x = 1005, .y = 1000, .resolution = 10},
         {116, 320, 0, 200},
         1},
        {"resolution 0 reads X as pixels", {.x = 1005, .y = 100}, {0, 320, 0, 200}, 1},
        {"size 0: a one-pixel box at the centre", {.size = 0}, {100, 101, 100, 101}, 0},
        {"quarter turn keeps a square's box", {.graph = 4, .angle = 90000}, {0, 83, 0, 200}, 1},
        {"quarter turn: region ends at 86", {.graph = 4, .angle = 90000}, {0, 86, 0, 200}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        Graphics gfx;
        const int b = add_process(7);
        place(b, c.p);
        region[3] = c.r;
        // -1 is neither answer, so a call that never stores its result cannot pass.
        int32_t r = -1;
        // error_of gives the error the call raised, or 0 when there is none.
        EXPECT_EQ(error_of([&] { r = call(out_region_, {b, 3}); }), 0);
        EXPECT_EQ(r, c.want);
    }
}

// A view table chooses the graphic by angle; a negative code mirrors it, and the angle
// never rotates it.
TEST(OutRegion, ViewTables) {
    struct Case {
        // Word 0 of the table is the view count and the following words hold the graphic codes of
        // views 0, 1 and on. With 8 views each covers 45000, so 22500 rounds to view 1 and 22499
        // to view 0, 350000 rounds to view 8, which wraps to 0, and -337500 is first brought to
        // 22500.
        const char* name;
        int angle;
        std::vector<int> views;
        int want, flags_after;
    } cases[] = {
        // Views 0 and 8 (= 0) are the 32 x 32 graphic, view 1 the 8 x 8 one.
        {"22500 is view 1", 22500, {8, 1, 3, 1, 1, 1, 1, 1, 1}, 1, 0},
        {"22499 is view 0", 22499, {8, 1, 3, 1, 1, 1, 1, 1, 1}, 0, 0},
        {"350000 is view 8, which is view 0", 350000, {8, 1, 3, 3, 3, 3, 3, 3, 3}, 0, 0},
        {"-337500 is 22500", -337500, {8, 1, 3, 1, 1, 1, 1, 1, 1}, 1, 0},
        {"negative code: mirrored", 0, {1, -2}, 0, 1},
        {"no view count: shows nothing", 0, {0}, 1, 0},
        {"257 views: shows nothing", 0, {257}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        Graphics gfx;
        const int table = game.sym("buf");
        for (size_t i = 0; i < c.views.size(); i++)
            mem[table + int(i)] = c.views[i];
        const int b = add_process(7);
        // flags 0x101 starts with the mirror bit set, which the chosen view's sign then replaces:
        // cleared for code 1 or 3, set for -2.
        place(b, {.angle = c.angle, .flags = 0x101, .xgraph = table});
        // Just left of the 8 x 8 box (96..103), inside the 32 x 32 one (84..115); for the
        // mirrored graphic 2 (69..100) too.
        region[3] = {0, 93, 0, 200};
        int32_t r = -1;
        EXPECT_EQ(error_of([&] { r = call(out_region_, {b, 3}); }), 0);
        EXPECT_EQ(r, c.want);
        // With no usable count nothing is shown, and the flags are not checked.
        if (c.views[0] >= 1 && c.views[0] <= 256) {
            EXPECT_EQ(mem[b + _Flags], 0x100 | c.flags_after);
        }
    }
}

// The test reads the view the drawer will show but writes back only the mirror bit: the
// angle outside one turn and the process's own code stay until the drawer takes them.
TEST(OutRegion, ViewChoiceLeavesAngleAndCode) {
    IdleGame game;
    Graphics gfx;
    const int table = game.sym("buf");
    // With two views, -180000 is the half turn, view 1, whose code -2 means graphic 2 mirrored;
    // the full-screen region contains it.
    mem[table] = 2, mem[table + 1] = 3, mem[table + 2] = -2;
    const int b = add_process(7);
    place(b, {.graph = 4, .angle = -180000, .flags = 0x100, .xgraph = table});
    region[3] = {0, 320, 0, 200};
    int32_t r = -1;
    EXPECT_EQ(error_of([&] { r = call(out_region_, {b, 3}); }), 0);
    EXPECT_EQ(r, 0);
    // The check neither normalises the angle nor replaces graph; only the mirror bit changes.
    EXPECT_EQ(mem[b + _Angle], -180000);
    EXPECT_EQ(mem[b + _Graph], 4);
    EXPECT_EQ(mem[b + _Flags], 0x101);
}

// Processes in scroll coordinates are tested in every plane that shows them, through the
// plane's window on the screen.
TEST(OutRegion, ScrollPlanes) {
    struct Case {
        const char* name;
        int x, cnumber;
        bool plane1_on;
        int want;
    } cases[] = {
        // Plane 0: window 10..109 x 20..69, map position 500, 0: map x 560 is screen 70.
        {"inside plane 0's window", 560, 0, false, 0},
        {"box beyond the window's right end", 800, 0, false, 1},
        {"shown only in plane 1, which is off", 560, 2, false, 1},
        // Plane 1: window 200..299 x 0..199 showing the map from (200, 0): map x 250 is
        // screen 250.
        {"outside plane 0, inside plane 1", 250, 0, true, 0},
        {"plane 1 on but not in its mask", 250, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        Graphics gfx;
        iscroll[0].on = 1;
        // A plane turns map x into screen x - map1_x + window x: plane 0 gives 560 - 500 + 10 =
        // 70, inside 10..109, while 800 gives 310, outside.
        iscroll[0].x = 10, iscroll[0].y = 20, iscroll[0].an = 100, iscroll[0].al = 50;
        iscroll[0].map1_x = 500, iscroll[0].map1_y = 0;
        // cnumber is a mask of planes, with bit k for plane k and 0 for all: 2 asks for plane 1
        // only, and 1 for plane 0 only.
        iscroll[1].on = c.plane1_on;
        iscroll[1].x = 200, iscroll[1].y = 0, iscroll[1].an = 100, iscroll[1].al = 200;
        // Map x 250 is 250 - 500 + 10 = -240 in plane 0 but 250 - 200 + 200 = 250 in plane 1's
        // window 200..299.
        iscroll[1].map1_x = 200, iscroll[1].map1_y = 0;
        const int b = add_process(7);
        place(b, {.x = c.x, .y = 30, .graph = 3, .ctype = 1, .cnumber = c.cnumber});
        EXPECT_EQ(call(out_region_, {b, 0}), c.want);
    }
}

TEST(OutRegion, Errors) {
    struct Case {
        const char* name;
        Proc p;
        int region_number;
        bool bad_id;
        // b + 2 is not the start of a process block. Mode 7 is rejected before the region, and the
        // region before the file; then the file number, graphic number, loaded file and graphic
        // each have their own error.
        int error;
    } cases[] = {
        {"not a process", {}, 0, true, 141},
        {"mode 7 process", {.ctype = 2}, 0, false, 137},
        {"mode 7 comes before a bad region", {.ctype = 2}, 40, false, 137},
        {"region 32", {}, 32, false, 108},
        {"region -1", {}, -1, false, 108},
        {"file 64", {.file = 64}, 0, false, 109},
        {"bad region comes before a bad file", {.file = 64}, 32, false, 108},
        {"graphic 0", {.graph = 0}, 0, false, 110},
        {"graphic 1000 of file 1", {.graph = 1000}, 0, false, 110},
        {"file not loaded", {.file = 5}, 0, false, 111},
        {"missing graphic", {.graph = 9}, 0, false, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        Graphics gfx;
        const int b = add_process(7);
        place(b, c.p);
        EXPECT_EQ(error_of([&] {
                      call(out_region_, {c.bad_id ? b + 2 : b, c.region_number});
                  }),
                  c.error);
    }
}

TEST(GraphicInfo, CodesAndErrors) {
    // Codes 0..3 give width, height and centre. Without points the centre is half the size (320 /
    // 2 = 160), with point 0 it is that point, and a point x of 65535 counts as none, so graphic
    // 22 gives 5 / 2 = 2. File 0 accepts graphic numbers up to 1999, so 1999 there is only missing
    // (121), while file 1 rejects 1000 (110).
    struct Case {
        const char* name;
        int file, graph, info;
        int want, error;
    } cases[] = {
        {"width", 1, 20, 0, 320, 0},
        {"height", 1, 20, 1, 200, 0},
        {"centre x without points", 1, 20, 2, 160, 0},
        {"centre y without points", 1, 20, 3, 100, 0},
        {"centre x from point 0", 1, 21, 2, 3, 0},
        {"centre y from point 0", 1, 21, 3, 4, 0},
        {"point 0 with x 65535 is no point", 1, 22, 2, 2, 0},
        {"code 4", 1, 20, 4, 0, 138},
        {"code -1", 1, 20, -1, 0, 138},
        {"file -1", -1, 20, 0, 0, 109},
        {"graphic 0", 1, 0, 0, 0, 110},
        {"graphic 1999 of file 0 is a code", 0, 1999, 0, 0, 121},
        {"graphic 1000 of file 1 is not", 1, 1000, 0, 0, 110},
        {"file not loaded", 9, 20, 0, 0, 111},
        {"missing graphic", 1, 23, 0, 0, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        register_graphic(1, 20, make_graphic(solid(320, 200)));
        register_graphic(1, 21, make_graphic(solid(5, 6), {{3, 4}}));
        register_graphic(1, 22, make_graphic(solid(5, 6), {{65535, 4}}));
        register_graphic(0, 1, make_graphic(solid(1, 1)));
        // -7 is no expected answer; the result is compared only when no error is expected.
        int32_t r = -7;
        EXPECT_EQ(error_of([&] { r = call(graphic_info_, {c.file, c.graph, c.info}); }), c.error);
        if (!c.error) { EXPECT_EQ(r, c.want); }
    }
}

}  // namespace
