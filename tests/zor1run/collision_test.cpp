// collision(type) and collision(0) through the real dispatcher: pixel-exact overlaps of
// squares, bars, mirrored halves and rotated graphics, the scan that goes on across calls in
// a frame, scroll planes, mode 7, the errors, and a comparison with a brute-force
// reference that draws both graphics with the sprite drawers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "collision.h"
#include "gfx_fixture.h"
#include "mini_game.h"
#include "planes.h"
#include "sprites.h"

using gfxtest::make_graphic;
using gfxtest::make_record;
using gfxtest::Point;
using gfxtest::register_graphic;
using gfxtest::solid;
using mini_game::call;
using mini_game::error_of;
using mini_game::IdleGame;
using mini_game::place;
using mini_game::Proc;

namespace {

enum Code { collision_ = 8, get_id_ = 9 };

// The caller is the main process of the idle game.
struct Scene : IdleGame {
    Scene() {
        register_graphic(1, 1, make_graphic(solid(16, 16)));
        // Diagonal bars: one pixel per row, top left to bottom right.
        register_graphic(1, 2,
                         make_graphic({"1.......", ".1......", "..1.....", "...1....", "....1...",
                                       ".....1..", "......1.", ".......1"}));
        // Opaque only in its left half.
        register_graphic(1, 3, make_graphic(solid(4, 8, '1')));
        register_graphic(1, 4,
                         make_graphic({"1111....", "1111....", "1111....", "1111....", "1111....",
                                       "1111....", "1111....", "1111...."}));
        // A ring: the middle is transparent.
        register_graphic(1, 5, make_graphic({"11111", "1...1", "1...1", "1...1", "11111"}));
    }
    int caller() const { return id_start; }
    // A candidate block that idles through frames like the main process.
    int add(int type, int status = status_alive) {
        const int b = mini_game::add_process(type, status);
        mem[b + _IP] = sym("main");
        return b;
    }
};

TEST(Collision, PixelOverlaps) {
    struct Case {
        const char* name;
        Proc me, other;
        bool hit;
    } cases[] = {
        {"16x16 squares 15 apart share column 107", {}, {.x = 115}, true},
        {"16 apart they do not", {}, {.x = 116}, false},
        {"15 apart vertically", {}, {.y = 115}, true},
        {"16 apart vertically", {}, {.y = 116}, false},
        {"diagonally touching corners", {}, {.x = 115, .y = 115}, true},
        {"bars whose boxes overlap, pixels apart", {.graph = 2}, {.x = 104, .graph = 2}, false},
        {"bars on the same diagonal", {.graph = 2}, {.x = 104, .y = 104, .graph = 2}, true},
        {"bar crossing a mirrored bar", {.graph = 2}, {.graph = 2, .flags = 1}, true},
        // The candidate's opaque left half covers columns 96..99; mirrored, 100..103. The
        // caller (4 x 8, centre 2) at x 103 covers 101..104.
        {"left half away from the caller", {.x = 103, .graph = 3}, {.graph = 4}, false},
        {"mirrored: the opaque half meets it",
         {.x = 103, .graph = 3},
         {.graph = 4, .flags = 1},
         true},
        {"mirrored caller: its opaque half is on the right",
         {.graph = 4, .flags = 1},
         {.x = 98, .graph = 3},
         false},
        {"unmirrored caller meets it", {.graph = 4}, {.x = 98, .graph = 3}, true},
        {"inside a ring's hole", {.graph = 5}, {.graph = 1, .size = 10}, false},
        {"on a ring's edge", {.graph = 5}, {.x = 102, .graph = 1, .size = 10}, true},
        {"scaled candidate reaching column 107", {}, {.x = 123, .size = 200}, true},
        {"scaled candidate short of it", {}, {.x = 124, .size = 200}, false},
        {"scaled caller reaching over", {.size = 200}, {.x = 123}, true},
        {"rotated candidate", {}, {.x = 112, .angle = 45000}, true},
        {"rotated candidate apart", {}, {.x = 135, .angle = 45000}, false},
        {"rotated caller", {.angle = 45000}, {.x = 112}, true},
        {"rotated candidate at the other end of the int range",
         {.x = 2147483000},
         {.x = -2147483000, .angle = 45000},
         false},
        {"both near the end of the int range",
         {.x = 2147483000},
         {.x = 2147483010, .angle = 45000},
         true},
        {"sub-pixel positions", {}, {.x = 1150, .y = 1000, .resolution = 10}, true},
        {"sub-pixel positions apart", {}, {.x = 1160, .y = 1000, .resolution = 10}, false},
        {"candidate with a view table is never rotated",
         {},
         {.x = 116, .angle = 45000, .xgraph = -1},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        place(s.caller(), c.me);
        const int other = s.add(7);
        Proc o = c.other;
        if (o.xgraph == -1) {  // a one-view table naming graphic 1
            o.xgraph = s.sym("buf");
            mem[o.xgraph] = 1, mem[o.xgraph + 1] = 1;
        }
        place(other, o);
        int32_t r = -1;
        EXPECT_EQ(error_of([&] { r = call(collision_, {7}); }), 0);
        EXPECT_EQ(r, c.hit ? other : 0);
    }
}

// Only alive or frozen processes of the type, other than the caller, in screen or scroll
// coordinates, with a usable graphic, are candidates; the others are passed over quietly.
TEST(Collision, Candidates) {
    struct Case {
        const char* name;
        int type, status;
        Proc p;
        bool hit;
    } cases[] = {
        {"alive", 7, status_alive, {}, true},
        {"frozen", 7, status_frozen, {}, true},
        {"sleeping", 7, status_sleeping, {}, false},
        {"killed", 7, status_killed, {}, false},
        {"another type", 8, status_alive, {}, false},
        {"mode 7 candidate", 7, status_alive, {.ctype = 2}, false},
        {"file 70", 7, status_alive, {.file = 70}, false},
        {"graphic 0", 7, status_alive, {.graph = 0}, false},
        {"file not loaded", 7, status_alive, {.file = 3}, false},
        {"missing graphic", 7, status_alive, {.graph = 99}, false},
        {"bad view count", 7, status_alive, {.xgraph = -1}, false},
        {"scroll candidate while no plane is on", 7, status_alive, {.ctype = 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        place(s.caller(), {});
        const int other = s.add(c.type, c.status);
        Proc o = c.p;
        if (o.xgraph == -1) o.xgraph = s.sym("buf"), mem[o.xgraph] = 0;
        place(other, o);
        int32_t r = -1;
        EXPECT_EQ(error_of([&] { r = call(collision_, {7}); }), 0);
        EXPECT_EQ(r, c.hit ? other : 0);
    }
}

// Calls in one frame return the colliding processes in block order, then 0; after FRAME the
// search starts afresh. get_id keeps its place in the same locals, so alternating restarts.
TEST(Collision, ScanGoesOnAcrossCallsUntilFrame) {
    Scene s;
    place(s.caller(), {});
    const int a = s.add(7), far = s.add(7), b = s.add(7), c = s.add(7);
    place(a, {.x = 110});
    place(far, {.x = 200});
    place(b, {.y = 90});
    place(c, {.x = 95, .y = 95});
    std::vector<int32_t> got;
    for (int i = 0; i < 5; i++)
        got.push_back(call(collision_, {7}));
    EXPECT_EQ(got, (std::vector<int32_t>{a, b, c, 0, 0}));

    s.frames(1);  // the main process executes FRAME
    id = s.caller();
    EXPECT_EQ(call(collision_, {7}), a);
    EXPECT_EQ(call(collision_, {7}), b);
    EXPECT_EQ(call(get_id_, {7}), a);     // get_id starts afresh
    EXPECT_EQ(call(collision_, {7}), a);  // and so does collision
    EXPECT_EQ(call(collision_, {8}), 0);  // another type: afresh, none
    EXPECT_EQ(call(collision_, {7}), a);
}

TEST(Collision, MousePointer) {
    struct Case {
        const char* name;
        int mx, my;
        bool hit;
    } cases[] = {
        {"over the ring's edge", 98, 100, true},
        {"over its corner", 98, 98, true},
        {"over the hole, inside the box", 100, 100, false},
        {"just outside the box", 97, 100, false},
        {"right edge", 102, 101, true},
        {"below the box", 100, 103, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        place(s.caller(), {.graph = 5});
        mouse->x = c.mx, mouse->y = c.my;
        EXPECT_EQ(call(collision_, {0}), c.hit ? s.caller() : 0);
        EXPECT_EQ(call(collision_, {0}), c.hit ? s.caller() : 0);  // the same all frame
    }
}

// Scroll coordinates: the caller and the candidates are moved onto the screen through the
// plane that shows them.
TEST(Collision, ScrollPlanes) {
    struct Case {
        const char* name;
        Proc me, other;
        bool plane0_on;
        bool hit;
    } cases[] = {
        // Plane 0 shows the map from (1000, 0) at screen (0, 0): map x 1100 is screen 100.
        {"both in the plane", {.x = 1100, .ctype = 1}, {.x = 1110, .ctype = 1}, true, true},
        {"scroll caller over a screen candidate", {.x = 1100, .ctype = 1}, {.x = 110}, true, true},
        {"screen caller over a scroll candidate", {}, {.x = 1110, .ctype = 1}, true, true},
        {"map and screen positions differ", {}, {.x = 110, .ctype = 1}, true, false},
        {"caller in no plane that is on",
         {.x = 1100, .ctype = 1},
         {.x = 1110, .ctype = 1},
         false,
         false},
        {"caller shown only in plane 1",
         {.x = 1100, .ctype = 1, .cnumber = 2},
         {.x = 1110, .ctype = 1},
         true,
         false},
        {"candidate not in the caller's plane",
         {.x = 1100, .ctype = 1, .cnumber = 1},
         {.x = 1110, .ctype = 1, .cnumber = 2},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        iscroll[0].on = c.plane0_on;
        iscroll[0].x = 0, iscroll[0].y = 0, iscroll[0].an = 320, iscroll[0].al = 200;
        iscroll[0].map1_x = 1000, iscroll[0].map1_y = 0;
        place(s.caller(), c.me);
        const int other = s.add(7);
        place(other, c.other);
        EXPECT_EQ(call(collision_, {7}), c.hit ? other : 0);
    }
}

TEST(Collision, CallerErrors) {
    struct Case {
        const char* name;
        Proc me;
        int error;
    } cases[] = {
        {"mode 7 caller", {.ctype = 2}, 139},
        {"mode 7 is found before a bad graphic", {.graph = 0, .ctype = 2}, 139},
        {"no graphic", {.graph = 0}, 110},
        {"file 64", {.file = 64}, 109},
        {"file not loaded", {.file = 2}, 111},
        {"missing graphic", {.graph = 77}, 121},
        // A mask of 1,600,000 x 1,600,000 pixels is not attempted.
        {"a caller scaled beyond any mask", {.size = 10000000}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        place(s.caller(), c.me);
        place(s.add(7), {});
        EXPECT_EQ(error_of([&] { call(collision_, {7}); }), c.error);
    }
}

// A see-through caller is tested by its shape: blends that come out as colour 0 do not
// make holes in its mask.
TEST(Collision, SeeThroughCallerKeepsItsShape) {
    for (int angle : {0, 30000}) {
        for (int size : {100, 150}) {
            SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(size));
            Scene s;
            std::vector<uint8_t> black(65536, 0);
            ghost = black.data();
            place(s.caller(), {.angle = angle, .size = size, .flags = 4});
            const int other = s.add(7);
            place(other, {.x = 105, .flags = 4});
            EXPECT_EQ(call(collision_, {7}), other);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Random pairs against a reference that draws both graphics with the sprite drawers into
// two screen-sized masks and looks for a common pixel.
// ---------------------------------------------------------------------------------------

struct Pair {
    int an[2], al[2];
    Proc p[2];
};

std::vector<uint8_t> draw_alone(int graph, const Proc& p, int w, int h) {
    std::vector<uint8_t> canvas(size_t(w) * size_t(h));
    put_sprite(1, graph, p.x, p.y, p.angle, p.size, p.flags & 3, -1, canvas.data(), w, h);
    return canvas;
}

TEST(Collision, AgreesWithDrawnMasks) {
    std::mt19937 rng(20261213);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    constexpr int screen = 1024;  // nothing is cut: both graphics stay well inside
    int hits = 0, misses = 0;
    Scene s;
    const int other = s.add(7);
    for (int n = 0; n < 1500; n++) {
        Proc p[2];
        for (int k = 0; k < 2; k++) {
            const int w = pick(1, 24), h = pick(1, 24);
            std::vector<uint8_t> px(size_t(w) * size_t(h));
            const int density = pick(10, 100);
            for (uint8_t& v : px)
                v = pick(1, 100) <= density ? uint8_t(pick(1, 255)) : 0;
            std::vector<Point> points;
            if (pick(0, 1)) points.push_back({uint16_t(pick(0, w - 1)), uint16_t(pick(0, h - 1))});
            register_graphic(1, 10 + k, make_record(w, h, points, px));
            p[k].graph = 10 + k;
            p[k].angle = pick(0, 2) == 0 ? 0 : pick(-400000, 400000);
            p[k].size = pick(0, 2) == 0 ? 100 : pick(20, 260);
            p[k].flags = pick(0, 7);
            p[k].x = k == 0 ? 500 : 500 + pick(-30, 30);
            p[k].y = k == 0 ? 500 : 500 + pick(-30, 30);
        }
        const std::vector<uint8_t> a = draw_alone(10, p[0], screen, screen);
        const std::vector<uint8_t> b = draw_alone(11, p[1], screen, screen);
        bool want = false;
        for (size_t i = 0; i < a.size() && !want; i++)
            want = a[i] && b[i];
        place(s.caller(), p[0]);
        mem[s.caller() + _IdScan] = 0;  // a new search for every pair
        place(other, p[1]);
        const int32_t got = call(collision_, {7});
        want ? hits++ : misses++;
        ASSERT_EQ(got, want ? other : 0)
            << "pair " << n << ": caller angle " << p[0].angle << " size " << p[0].size << " flags "
            << p[0].flags << "; candidate at " << p[1].x << "," << p[1].y << " angle " << p[1].angle
            << " size " << p[1].size << " flags " << p[1].flags;
    }
    // Both answers are well represented.
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 150);
}

}  // namespace
