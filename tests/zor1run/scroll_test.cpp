// Scroll planes: start, stop, refresh and move through the built-ins, the camera, the window
// buffers against a plain reference renderer, the run lists of two-map planes, the sprites
// that live in a plane and the planes in the frame cycle.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins.h"
#include "gfx_fixture.h"
#include "harness.h"
#include "mini_game.h"
#include "planes.h"
#include "regions.h"
#include "resource_fixtures.h"
#include "resources.h"
#include "scheduler.h"
#include "scroll.h"
#include "zordll.h"

using namespace gfxtest;
using mini_game::add_process;
using mini_game::call;
using mini_game::error_of;

namespace {

// The built-in numbers `call` takes for start_scroll, stop_scroll, refresh_scroll and move_scroll,
// as the labels given to error_of below pair them; arguments go in the order the built-in reads
// them.
constexpr int b_start = 4, b_stop = 5, b_refresh = 48, b_move = 64;

// A map whose pixels come from `gen`; kept alive for the test.
struct Map {
    int w, h;
    std::vector<uint8_t> px;
    // The graphic record that make_record builds from the size, the control points and the pixels;
    // it is what register_graphic stores. It is declared after px, so in the constructor
    // make_record reads the moved-in member px and not the moved-from argument.
    uint8_t* record;
    Map(int w_, int h_, std::vector<uint8_t> pixels, std::vector<Point> points = {})
        : w(w_), h(h_), px(std::move(pixels)), record(make_record(w_, h_, points, px)) {}
    // The reference reader: any int64 position wraps into the map on both axes, so it also serves
    // tiled planes and negative positions.
    uint8_t at(int64_t x, int64_t y) const {
        int64_t mx = x % w, my = y % h;
        // C++ `%` keeps the sign of the dividend, so negative remainders are shifted up: with w =
        // 4, x = -1 gives -1 % 4 = -1, then 3, the last column.
        if (mx < 0) mx += w;
        if (my < 0) my += h;
        return px[size_t(my * w + mx)];
    }
};

// Distinct non-zero values everywhere: every misplaced pixel shows.
Map numbered_map(int w, int h) {
    std::vector<uint8_t> px(size_t(w * h));
    for (int i = 0; i < w * h; i++)
        px[size_t(i)] = uint8_t(1 + (i * 7 + i / w * 13) % 255);
    return Map(w, h, px);
}
// Transparent holes: about `holes` in 100 pixels are 0, in short runs.
Map holey_map(int w, int h, int holes, unsigned seed) {
    std::mt19937 rng(seed);
    // Seeded, so every run of a case builds the same map.
    std::vector<uint8_t> px(size_t(w * h));
    bool hole = false;
    for (int i = 0; i < w * h; i++) {
        // At each pixel, with chance 30 in 100, whether the current stretch is a hole is decided
        // afresh with chance `holes` in 100; between decisions the state holds, which gives runs
        // of holes rather than single pixels.
        if (int(rng() % 100) < 30) hole = int(rng() % 100) < holes;
        // Opaque pixels are 1..255, so 0 appears only inside holes.
        px[size_t(i)] = hole ? 0 : uint8_t(1 + rng() % 255);
    }
    return Map(w, h, px);
}

// The run-time with an idle game, a 320 x 200 screen and the graphics registered in file 1.
struct ScrollGame : mini_game::IdleGame {
    ScrollGame() {
        // Each case starts with the default regions and an all-zero frame buffer, so a pixel left
        // by an earlier case cannot pass for one drawn now.
        reset_regions();
        std::memset(copia, 0, size_t(vga_an) * vga_al);
    }
    ~ScrollGame() {
        // Stops every plane among the ten still on, so no plane of one case survives into the
        // next.
        for (int n = 0; n < 10; n++)
            if (iscroll[n].on) stop_scroll_plane(n);
    }
    // Regions are stored as {left, right, top, bottom} with the right and bottom edges at x + w
    // and y + h.
    static void set_region(int n, int x, int y, int w, int h) { region[n] = {x, x + w, y, y + h}; }
};

// What the window of plane n must show: the map read at the plane's position, no rings.
void expect_window(int n, const Map& fg, int64_t fx, int64_t fy, const char* what) {
    // Checks the foreground buffer (sscr1, block1) read through window_row, which undoes the ring,
    // against the map read at (fx, fy); only the first mismatch is reported.
    const _iscroll& s = iscroll[n];
    for (int r = 0; r < s.al; r++) {
        const uint8_t* row = window_row(s, s.sscr1, s.block1, r);
        for (int c = 0; c < s.an; c++)
            if (row[c] != fg.at(fx + c, fy + r)) {
                ADD_FAILURE() << what << ": window row " << r << " column " << c << " is "
                              << int(row[c]) << ", the map has " << int(fg.at(fx + c, fy + r));
                return;
            }
    }
}
void expect_back(int n, const Map& bg, int64_t bx, int64_t by, const char* what) {
    // The same check for the background buffer, sscr2 and block2.
    const _iscroll& s = iscroll[n];
    for (int r = 0; r < s.al; r++) {
        const uint8_t* row = window_row(s, s.sscr2, s.block2, r);
        for (int c = 0; c < s.an; c++)
            if (row[c] != bg.at(bx + c, by + r)) {
                ADD_FAILURE() << what << ": background row " << r << " column " << c;
                return;
            }
    }
}

// Every run list of plane n equals the list of its row's pixels, or both have more runs
// than are stored.
void expect_runs(int n, const char* what) {
    const _iscroll& s = iscroll[n];
    for (int r = 0; r < s.al; r++) {
        // The stored lists form a ring like the rows: window row r lives at fast[(iscan + r) %
        // al].
        const tfast& got = s.fast[(s.iscan + r) % s.al];
        tfast want{};
        build_runs(window_row(s, s.sscr1, s.block1, r), s.an, want);
        // From max_runs runs on, only the count is required to be at least max_runs as well, since
        // the contents of such a list are not compared.
        if (want.nt >= max_runs) {
            EXPECT_GE(got.nt, max_runs) << what << ": row " << r;
            continue;
        }
        ASSERT_EQ(got.nt, want.nt) << what << ": row " << r;
        // A list with nt runs holds nt + 1 entries of inc, hence k <= nt.
        for (int k = 0; k <= want.nt; k++)
            ASSERT_EQ(got.inc[k], want.inc[k]) << what << ": row " << r << " run " << k;
    }
}

// What the screen must show inside plane n's window after it is drawn: the foreground
// pixel, or the background's where the foreground has 0; outside the screen nothing.
void expect_screen(int n, const Map& fg, int64_t fx, int64_t fy, const Map* bg, int64_t bx,
                   int64_t by, const char* what) {
    const _iscroll& s = iscroll[n];
    for (int r = 0; r < s.al; r++)
        for (int c = 0; c < s.an; c++) {
            const int64_t X = int64_t(s.x) + c, Y = int64_t(s.y) + r;
            // Pixels of the window that fall outside the frame buffer are skipped; expect_screen
            // checks only what lands on the screen.
            if (X < 0 || Y < 0 || X >= vga_an || Y >= vga_al) continue;
            uint8_t want = fg.at(fx + c, fy + r);
            // A 0 in the foreground is transparent: the background pixel is expected there, or 0
            // with one map.
            if (want == 0 && bg) want = bg->at(bx + c, by + r);
            const uint8_t got = copia[Y * vga_an + X];
            if (got != want) {
                ADD_FAILURE() << what << ": screen (" << X << ", " << Y << ") is " << int(got)
                              << ", want " << int(want);
                return;
            }
        }
}

// ---------------------------------------------------------------------------------------
// start_scroll, stop_scroll and their errors
// ---------------------------------------------------------------------------------------

TEST(ScrollStart, ErrorsInOrder) {
    // Each case names the fault it triggers; cases with two faults show which check start_scroll
    // makes first.
    struct Case {
        const char* name;
        int32_t n, file, graph, back, reg;
        int error;
    } cases[] = {
        {"number below 0", -1, 1, 1, 0, 1, 107},
        {"number 10, before a bad region", 10, 1, 1, 0, 99, 107},
        {"region 32", 0, 1, 1, 0, 32, 108},
        {"region -1, before a bad file", 0, 64, 1, 0, -1, 108},
        {"empty region", 0, 1, 1, 0, 2, 146},
        {"region of negative width", 0, 1, 1, 0, 3, 146},
        {"file 64", 0, 64, 1, 0, 1, 109},
        {"file -1", 0, -1, 1, 0, 1, 109},
        {"graph 1000 of a pack", 0, 1, 1000, 0, 1, 110},
        {"back_graph -1", 0, 1, 1, -1, 1, 110},
        {"file not loaded, codes valid", 0, 7, 1, 2, 1, 111},
        {"no graphic at all", 0, 1, 0, 0, 1, 112},
        {"neither code exists", 0, 1, 5, 6, 1, 112},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        Map m = numbered_map(8, 8);
        register_graphic(1, 1, m.record);
        ScrollGame::set_region(1, 0, 0, 8, 8);
        // Region 2 is empty (left = right = 10) and region 3 has its right edge left of its left
        // edge.
        region[2] = {10, 10, 0, 8};
        region[3] = {10, 4, 0, 8};
        EXPECT_EQ(error_of(
                      [&] {
                          // Arguments: plane number, file, graph, back_graph, region, flags.
                          call(b_start, {c.n, c.file, c.graph, c.back, c.reg, 0});
                      },
                      "start_scroll"),
                  c.error)
            << c.name;
        // Whatever the fault, plane 0 stays off: a failing start turns nothing on, including the
        // cases aimed at plane 0.
        EXPECT_EQ(iscroll[0].on, 0) << c.name;
    }
}

TEST(ScrollStart, PlanesFromTheirGraphics) {
    struct Case {
        const char* name;
        int graph, back;
        int flags;
        std::vector<Point> points;  // of graphic 1
        int on;
        int want_flags;
        int x0, y0;
    } cases[] = {
        {"foreground only", 1, 0, 0, {}, 1, 0, 0, 0},
        {"back_graph alone becomes the foreground", 0, 1, 0, {}, 1, 0, 0, 0},
        {"both: foreground over background", 1, 2, 0, {}, 2, 0, 0, 0},
        {"control point 0 is the start", 1, 0, 0, {{5, 7}}, 1, 0, 5, 7},
        {"a start past the edge is clamped", 1, 0, 0, {{60, 50}}, 1, 0, 40 - 16, 30 - 10},
        {"flags are kept", 1, 0, 3, {{60, 50}}, 1, 3, 60, 50},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        // A 40 x 30 foreground with no 0 pixel, larger than the 16 x 10 window on both axes, so
        // nothing tiles on its own.
        std::vector<uint8_t> px(40 * 30);
        for (size_t i = 0; i < px.size(); i++)
            px[i] = uint8_t(1 + i % 200);
        Map one(40, 30, px, c.points);
        Map two = numbered_map(20, 20);
        register_graphic(1, 1, one.record);
        register_graphic(1, 2, two.record);
        // The window is region 1: screen position (100, 50), 16 x 10; the plane's x, y, an and al
        // must copy it.
        ScrollGame::set_region(1, 100, 50, 16, 10);
        // Plane 3, file 1; on is 1 for one map and 2 for foreground over background.
        EXPECT_EQ(call(b_start, {3, 1, c.graph, c.back, 1, c.flags}), 0) << c.name;
        const _iscroll& s = iscroll[3];
        EXPECT_EQ(s.on, c.on) << c.name;
        EXPECT_EQ(s.map_flags, c.want_flags) << c.name;
        EXPECT_EQ(s.x, 100) << c.name;
        EXPECT_EQ(s.y, 50) << c.name;
        EXPECT_EQ(s.an, 16) << c.name;
        EXPECT_EQ(s.al, 10) << c.name;
        // The start is control point 0 of graphic 1; untiled it is clamped, e.g. (60, 50) becomes
        // (40 - 16, 30 - 10) = (24, 20), while flags 3 keep it as it is.
        EXPECT_EQ(scroll[3].x0, c.x0) << c.name;
        EXPECT_EQ(scroll[3].y0, c.y0) << c.name;
        // In every case graphic 1 ends up as the foreground, including the one where it was given
        // only as back_graph.
        expect_window(3, c.graph ? one : one, c.x0, c.y0, c.name);
        // A background starts at the map's origin.
        if (c.on == 2) expect_back(3, two, 0, 0, c.name);
    }
}

// A window larger than the map repeats it on that axis, whatever the flags say.
TEST(ScrollStart, NarrowMapTilesTheWindow) {
    struct Case {
        const char* name;
        int w, h, want_flags;
    } cases[] = {
        {"narrower", 10, 40, 1},
        {"lower", 40, 6, 2},
        {"both", 5, 3, 3},
    };
    // The 24 x 12 window is wider than a 10- or 5-wide map and taller than a 6- or 3-high one.
    for (const Case& c : cases) {
        ScrollGame game;
        Map fg = numbered_map(c.w, c.h);
        Map bg = numbered_map(c.w, c.h);
        register_graphic(1, 1, fg.record);
        register_graphic(1, 2, bg.record);
        ScrollGame::set_region(1, 0, 0, 24, 12);
        call(b_start, {0, 1, 1, 2, 1, 0});
        // map_flags holds the foreground's tiling in bits 0 (x) and 1 (y) and the background's in
        // bits 2 and 3, hence want | want << 2 when both maps are equally narrow.
        EXPECT_EQ(iscroll[0].map_flags, c.want_flags | c.want_flags << 2) << c.name;
        expect_window(0, fg, 0, 0, c.name);
        // A negative position survives on tiled axes and is clamped to 0 on the others.
        scroll[0].x0 = -7, scroll[0].y0 = -5;
        call(b_move, {0});
        const int64_t wx = c.want_flags & 1 ? -7 : 0, wy = c.want_flags & 2 ? -5 : 0;
        EXPECT_EQ(scroll[0].x0, wx) << c.name;
        EXPECT_EQ(scroll[0].y0, wy) << c.name;
        expect_window(0, fg, wx, wy, c.name);
    }
}

// A plane stopped, restarted or never started removes the processes that it alone showed.
TEST(ScrollStop, RemovesTheProcessesNoPlaneShows) {
    // _Ctype and _Cnumber as the processes are given them; cnumber is a mask of plane bits, 1 << n
    // for plane n.
    struct Proc {
        int ctype, cnumber;
    };
    struct Case {
        const char* name;
        int other_plane_on;  // plane 4 is on too
        bool restart;        // start_scroll on plane 2 again instead of stop_scroll
        std::vector<Proc> procs;
        // From the cases: a process of ctype 1 goes when no plane still on is in its mask, and a
        // mask of 0 counts as every plane, so it stays while any plane is on; the ctype 0 process
        // is kept whatever its mask.
        std::vector<bool> kept;
    } cases[] = {
        {"only plane 2",
         0,
         false,
         {{1, 1 << 2}, {1, 1 << 4}, {1, 0}, {0, 1 << 2}},
         {false, false, false, true}},
        {"plane 4 stays on",
         1,
         false,
         {{1, 1 << 2}, {1, 1 << 4}, {1, 0}, {1, (1 << 2) | (1 << 4)}},
         {false, true, true, true}},
        {"restart stops first", 1, true, {{1, 1 << 2}, {1, 1 << 4}, {1, 0}}, {false, true, true}},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        Map m = numbered_map(64, 64);
        register_graphic(1, 1, m.record);
        // Region 0 for both planes.
        call(b_start, {2, 1, 1, 0, 0, 0});
        if (c.other_plane_on) call(b_start, {4, 1, 1, 0, 0, 0});
        std::vector<int> ids;
        for (const Proc& p : c.procs) {
            const int id = add_process(1);
            mem[id + _Ctype] = p.ctype;
            mem[id + _Cnumber] = p.cnumber;
            ids.push_back(id);
        }
        // A nonzero record field, to show that stop_scroll zeroes the record.
        scroll[2].x0 = 5;
        if (c.restart)
            call(b_start, {2, 1, 1, 0, 0, 0});
        else
            EXPECT_EQ(call(b_stop, {2}), 2);
        for (size_t i = 0; i < ids.size(); i++)
            EXPECT_EQ(mem[ids[i] + _Status] != status_free, c.kept[i]) << c.name << " #" << i;
        EXPECT_EQ(iscroll[2].on, c.restart ? 1 : 0) << c.name;
        if (!c.restart) {
            EXPECT_EQ(scroll[2].x0, 0) << c.name;
            // A stopped plane has no foreground buffer left.
            EXPECT_EQ(iscroll[2]._sscr1, nullptr) << c.name;
        }
    }
}

TEST(ScrollStop, NumberErrorsAndPlanesThatAreOff) {
    ScrollGame game;
    EXPECT_EQ(error_of([] { call(b_stop, {10}); }, "stop_scroll"), 107);
    EXPECT_EQ(error_of([] { call(b_move, {-1}); }, "move_scroll"), 107);
    // Off planes and bad numbers: refresh does nothing, stop only zeroes the record.
    scroll[6].x0 = 3, scroll[6].y1 = 4;
    // An off plane or a number out of range is no error for refresh_scroll, and move_scroll on an
    // off plane leaves the record alone (x0 stays 3).
    EXPECT_EQ(error_of([] { call(b_refresh, {6}); }, "refresh_scroll"), 0);
    EXPECT_EQ(error_of([] { call(b_refresh, {99}); }, "refresh_scroll"), 0);
    EXPECT_EQ(error_of([] { call(b_move, {6}); }, "move_scroll"), 0);
    EXPECT_EQ(scroll[6].x0, 3);
    // stop_scroll on an off plane still zeroes the whole record and returns its number.
    EXPECT_EQ(call(b_stop, {6}), 6);
    EXPECT_EQ(scroll[6].x0, 0);
    EXPECT_EQ(scroll[6].y1, 0);
}

// stop_all_scrolls (a change of screen mode) stops every plane.
TEST(ScrollStop, AllPlanes) {
    ScrollGame game;
    Map m = numbered_map(32, 32);
    register_graphic(1, 1, m.record);
    // Graph 1 as back_graph as well: all three planes run with two maps.
    for (int n : {0, 5, 9})
        call(b_start, {n, 1, 1, 1, 0, 0});
    const int id = add_process(1);
    // A process of ctype 1 whose mask is 0: it goes once no plane is on.
    mem[id + _Ctype] = 1;
    stop_all_scrolls();
    for (const _iscroll& s : iscroll)
        EXPECT_EQ(s.on, 0);
    EXPECT_EQ(mem[id + _Status], status_free);
}

// refresh_scroll shows drawing done into the map since the last render.
TEST(ScrollRefresh, ShowsChangesToTheMap) {
    ScrollGame game;
    Map fg = numbered_map(50, 40);
    Map bg = numbered_map(30, 30);
    register_graphic(1, 1, fg.record);
    register_graphic(1, 2, bg.record);
    ScrollGame::set_region(1, 0, 0, 20, 10);
    call(b_start, {1, 1, 1, 2, 1, 0});
    // Foreground at (3, 2), background at (4, 0).
    scroll[1].x0 = 3, scroll[1].y0 = 2, scroll[1].x1 = 4;
    call(b_move, {1});
    // The record's own pixels, which the plane reads; the test's copy px is changed the same way
    // so the reference renderer agrees.
    uint8_t* pixels = grf_pixels(fg.record);
    // Map pixel (3, 2) is window pixel (0, 0).
    pixels[2 * 50 + 3] = 0;  // now transparent: the background shows there
    pixels[5 * 50 + 10] = 77;
    fg.px[2 * 50 + 3] = 0;
    fg.px[5 * 50 + 10] = 77;
    // Window row 3 column 7 is map (10, 5): before refresh_scroll the buffer still holds the old
    // pixel there.
    EXPECT_NE(window_row(iscroll[1], iscroll[1].sscr1, iscroll[1].block1, 3)[7], 77);
    call(b_refresh, {1});
    expect_window(1, fg, 3, 2, "refreshed");
    expect_back(1, bg, 4, 0, "refreshed");
    // Making (3, 2) transparent changes row 0's run list, so the lists must be rebuilt too.
    expect_runs(1, "refreshed");
}

// ---------------------------------------------------------------------------------------
// Window buffers against the reference renderer
// ---------------------------------------------------------------------------------------

struct RandomCase {
    const char* name;
    // back_w 0 starts the plane with one map; the back sizes are then unused.
    int map_w, map_h, back_w, back_h;  // back_w 0: one map
    int win_w, win_h;
    // Flags passed to start_scroll; 12 is bits 2 and 3, the background tiled both ways.
    int flags;
    int holes;
    // The largest step per axis and draw, before the occasional scaling by 4.
    int max_step;
};

// Many random moves, small and large, through the record and the camera-less step: after
// each one the window, the background, the run lists and the composed screen must equal
// what the reference renderer reads from the maps.
TEST(ScrollBuffers, RandomMovesMatchTheReference) {
    const RandomCase cases[] = {
        {"one map, untiled", 120, 90, 0, 0, 40, 30, 0, 0, 25},
        {"one map, tiled both ways", 37, 23, 0, 0, 40, 30, 3, 0, 60},
        {"two maps, few runs", 100, 80, 70, 50, 48, 32, 12, 20, 30},
        {"two maps, many runs", 90, 70, 64, 64, 64, 20, 15, 60, 40},
        {"two maps, fg tiled x only", 70, 90, 50, 50, 33, 17, 1 | 12, 35, 20},
        {"two maps, tiny window", 20, 20, 9, 7, 2, 2, 15, 40, 3},
        {"one pixel wide", 30, 30, 12, 12, 1, 9, 15, 40, 3},
        {"one pixel high", 30, 30, 12, 12, 9, 1, 15, 40, 3},
    };
    for (const RandomCase& c : cases) {
        ScrollGame game;
        // A fixed seed, so every failing step can be replayed.
        std::mt19937 rng(1234);
        Map fg = holey_map(c.map_w, c.map_h, c.holes, 1);
        // Without a background a 1 x 1 map is still registered, but back_graph 0 is passed, so it
        // is never read.
        Map bg = c.back_w ? numbered_map(c.back_w, c.back_h) : numbered_map(1, 1);
        register_graphic(1, 1, fg.record);
        register_graphic(1, 2, bg.record);
        ScrollGame::set_region(1, 5, 7, c.win_w, c.win_h);
        call(b_start, {0, 1, 1, c.back_w ? 2 : 0, 1, c.flags});
        // Read back from the plane, since start_scroll may add tiling bits for maps narrower than
        // the window.
        const int flags = iscroll[0].map_flags;
        int64_t fx = 0, fy = 0, bx = 0, by = 0;
        // The clamp the plane must apply: tiled axes unchanged; untiled, a position whose window
        // would pass the edge goes to size - win, then anything below 0 to 0. Example: size 120,
        // win 40, v = 95 gives 80.
        auto clamp = [](int64_t v, bool tiled, int win, int size) {
            if (tiled) return v;
            if (v + win >= size) v = size - win;
            return v < 0 ? 0 : v;
        };
        for (int step = 0; step < 300; step++) {
            auto delta = [&] {
                // One step in eight scales the range by 4, past half the window, so full renders
                // are exercised as well as ring shifts.
                const int big = int(rng() % 8) == 0 ? 4 : 1;  // now and then a re-render
                return int(rng() % (2 * c.max_step * big + 1)) - c.max_step * big;
            };
            const int dx = delta(), dy = delta(), ex = delta(), ey = delta();
            // The record gets the unclamped position, taken from where the plane really is (the
            // previous clamped value), while fx and fy track what the plane must make of it.
            scroll[0].x0 = int32_t(fx + dx), scroll[0].y0 = int32_t(fy + dy);
            fx = clamp(fx + dx, flags & 1, c.win_w, c.map_w);
            fy = clamp(fy + dy, flags & 2, c.win_h, c.map_h);
            if (c.back_w) {
                scroll[0].x1 = int32_t(bx + ex), scroll[0].y1 = int32_t(by + ey);
                bx = clamp(bx + ex, flags & 4, c.win_w, c.back_w);
                by = clamp(by + ey, flags & 8, c.win_h, c.back_h);
            }
            // snum selects the plane that scroll_parallax and scroll_simple draw; on == 2 means
            // two maps.
            snum = 0;
            iscroll[0].on == 2 ? scroll_parallax() : scroll_simple();
            const std::string what = std::string(c.name) + ", step " + std::to_string(step);
            ASSERT_EQ(scroll[0].x0, fx) << what;
            ASSERT_EQ(scroll[0].y0, fy) << what;
            expect_window(0, fg, fx, fy, what.c_str());
            if (c.back_w) {
                ASSERT_EQ(scroll[0].x1, bx) << what;
                expect_back(0, bg, bx, by, what.c_str());
                expect_runs(0, what.c_str());
            }
            expect_screen(0, fg, fx, fy, c.back_w ? &bg : nullptr, bx, by, what.c_str());
            // Stops the case at the first failing step, as later steps would only repeat it.
            if (HasFailure()) return;
        }
    }
}

// Half the window is moved by shifting the ring; one pixel more renders it anew from the
// map (the ring starts over at the buffer's start).
TEST(ScrollBuffers, HalfTheWindowIsIncremental) {
    struct Case {
        const char* name;
        int dx, dy;
        bool incremental;
    } cases[] = {
        {"right an / 2", 10, 0, true},    {"right an / 2 + 1", 11, 0, false},
        {"left an / 2", -10, 0, true},    {"up al / 2", 0, -3, true},
        {"down al / 2 + 1", 0, 4, false},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        Map fg = holey_map(100, 100, 30, 5);
        Map bg = numbered_map(100, 100);
        register_graphic(1, 1, fg.record);
        register_graphic(1, 2, bg.record);
        // Halves of 21 and 7 in integer division are 10 and 3: moves up to those stay incremental,
        // one pixel more renders anew.
        ScrollGame::set_region(1, 0, 0, 21, 7);  // halves 10 and 3
        call(b_start, {0, 1, 1, 2, 1, 0});
        scroll[0].x0 = 50, scroll[0].y0 = 50;
        call(b_move, {0});  // a render at (50, 50)
        // After a full render the ring starts at the buffer's start, sscr1 == _sscr1.
        ASSERT_EQ(iscroll[0].sscr1, iscroll[0]._sscr1);
        scroll[0].x0 = 50 + c.dx, scroll[0].y0 = 50 + c.dy;
        call(b_move, {0});
        // An incremental move leaves sscr1 shifted away from the buffer's start.
        EXPECT_EQ(iscroll[0].sscr1 != iscroll[0]._sscr1, c.incremental) << c.name;
        expect_window(0, fg, 50 + c.dx, 50 + c.dy, c.name);
        expect_runs(0, c.name);
    }
}

// Moving right the whole window width one pixel at a time and back leaves the same window
// and run lists as a fresh render there.
TEST(ScrollBuffers, RoundTripEqualsAFreshRender) {
    for (int holes : {10, 50, 90}) {
        ScrollGame game;
        Map fg = holey_map(200, 60, holes, unsigned(holes));
        Map bg = numbered_map(50, 50);
        register_graphic(1, 1, fg.record);
        register_graphic(1, 2, bg.record);
        ScrollGame::set_region(1, 0, 0, 60, 12);
        call(b_start, {0, 1, 1, 2, 1, 0});
        snum = 0;
        // Sixty one-pixel moves, the whole window width, then three rows down; the next loops undo
        // both.
        for (int i = 1; i <= 60; i++)
            move_scroll(0, 0, 1, 0);
        move_scroll(0, 0, 0, 3);
        for (int i = 1; i <= 60; i++)
            move_scroll(0, 0, -1, 0);
        move_scroll(0, 0, 0, -3);
        const std::string what = "holes " + std::to_string(holes);
        expect_window(0, fg, 0, 0, what.c_str());
        // The ring's lists, rotated by iscan into window order so that they compare with the lists
        // of a fresh render, which start at index 0.
        std::vector<tfast> moved(iscroll[0].fast, iscroll[0].fast + 12);
        std::vector<tfast> rotated;
        for (int r = 0; r < 12; r++)
            rotated.push_back(moved[size_t((iscroll[0].iscan + r) % 12)]);
        // A fresh render of plane 0 at the origin, where the round trip ends.
        set_scroll(0, 0, 0, 0);
        for (int r = 0; r < 12; r++) {
            const tfast& fresh = iscroll[0].fast[r];
            if (fresh.nt >= max_runs) {
                EXPECT_GE(rotated[size_t(r)].nt, max_runs) << what << " row " << r;
                continue;
            }
            ASSERT_EQ(rotated[size_t(r)].nt, fresh.nt) << what << " row " << r;
            for (int k = 0; k <= fresh.nt; k++)
                EXPECT_EQ(rotated[size_t(r)].inc[k], fresh.inc[k]) << what << " row " << r;
        }
    }
}

// A foreground row of more than 32 runs is drawn pixel by pixel; scrolling back to a part
// with fewer runs returns to run copies with exact lists.
TEST(ScrollBuffers, RowsWithMoreThanThirtyTwoRuns) {
    ScrollGame game;
    // Columns 0..39 one colour; from 40 on alternating 0 and 9 every pixel.
    std::vector<uint8_t> px(120 * 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 120; x++)
            px[size_t(y * 120 + x)] = x < 40 ? 5 : (x % 2 ? 9 : 0);
    Map fg(120, 4, px);
    Map bg = numbered_map(80, 4);
    register_graphic(1, 1, fg.record);
    register_graphic(1, 2, bg.record);
    ScrollGame::set_region(1, 0, 0, 40, 4);
    call(b_start, {0, 1, 1, 2, 1, 0});
    // Row 0 at x = 0: an empty transparent run then 40 opaque pixels, counted as nt = 1.
    EXPECT_EQ(iscroll[0].fast[0].nt, 1);  // an empty transparent run, then 40 opaque
    snum = 0;
    struct Step {
        int dx;
        int want_nt;
    } steps[] = {{20, 21}, {20, 40}, {-1, 40}, {-19, 21}, {-20, 1},
                 {35, 36}, {-2, 34}, {-2, 32}, {-1, 31},  {-10, 21}};
    int64_t x = 0;
    for (const Step& st : steps) {
        // Each step is made one pixel at a time, so every change is a ring shift and never a full
        // render.
        for (int i = 0; i < (st.dx < 0 ? -st.dx : st.dx); i++)
            move_scroll(0, 0, st.dx < 0 ? -1 : 1, 0);
        x += st.dx;
        const std::string what = "at x " + std::to_string(x);
        // The window's top row's list sits at fast[iscan].
        const int nt = iscroll[0].fast[iscroll[0].iscan].nt;
        if (st.want_nt >= max_runs)
            EXPECT_GE(nt, max_runs) << what;
        else
            EXPECT_EQ(nt, st.want_nt) << what;
        expect_runs(0, what.c_str());
        // Drawing with two maps at each position checks both the pixel-by-pixel rows and the
        // return to run copies.
        scroll[0].x0 = int32_t(x);
        scroll_parallax();
        expect_screen(0, fg, x, 0, &bg, 0, 0, what.c_str());
    }
}

// Positions at the map's edges and beyond.
TEST(ScrollBuffers, EdgesClampAndTiledPlanesWrap) {
    struct Case {
        const char* name;
        int flags;
        int32_t x, y;
        int64_t want_x, want_y;
    } cases[] = {
        {"untiled past the right edge", 0, 95, 3, 100 - 20, 3},
        {"untiled past the bottom", 0, 3, 1000, 3, 50 - 10},
        {"untiled before the start", 0, -4, -1, 0, 0},
        {"tiled at -1 shows the last column first", 3, -1, -1, -1, -1},
        {"tiled far away", 3, 100 * 7 + 13, -50 * 9 - 2, 713, -452},
        {"tiled at the 32-bit ends", 3, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
        {"untiled at the 32-bit ends", 0, INT_MIN, INT_MAX, 0, 40},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        Map fg = numbered_map(100, 50);
        register_graphic(1, 1, fg.record);
        ScrollGame::set_region(1, 10, 10, 20, 10);
        call(b_start, {0, 1, 1, 0, 1, c.flags});
        scroll[0].x0 = c.x, scroll[0].y0 = c.y;
        call(b_move, {0});
        EXPECT_EQ(scroll[0].x0, c.want_x) << c.name;
        EXPECT_EQ(scroll[0].y0, c.want_y) << c.name;
        expect_window(0, fg, c.want_x, c.want_y, c.name);
        // And one step further, done incrementally across the 32-bit end.
        scroll[0].x0 = int32_t(uint32_t(scroll[0].x0) + 1u);
        call(b_move, {0});
        snum = 0;
        scroll_simple();
        expect_screen(0, fg, scroll[0].x0, scroll[0].y0, nullptr, 0, 0, c.name);
    }
    // A tiled map at -1: the window's left column is the map's last column.
    ScrollGame game;
    // A 4 x 2 map in a 6 x 2 window: narrower on both axes, so the plane tiles with flags 0.
    Map small(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    register_graphic(1, 1, small.record);
    ScrollGame::set_region(1, 0, 0, 6, 2);
    call(b_start, {0, 1, 1, 0, 1, 0});
    scroll[0].x0 = -1;
    snum = 0;
    scroll_simple();
    // From x = -1 the first column is map column 3 (values 4 and 8), then the map repeats from
    // column 0.
    const uint8_t want[2][6] = {{4, 1, 2, 3, 4, 1}, {8, 5, 6, 7, 8, 5}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(copia[y * vga_an + x], want[y][x]) << x << "," << y;
}

// A window that the screen only partly holds (regions kept from a larger screen mode) is
// drawn clipped, and nothing is written outside the frame buffer.
TEST(ScrollBuffers, WindowsPartlyOffTheScreen) {
    struct Case {
        const char* name;
        int x, y, w, h;
    } cases[] = {
        {"off the right and bottom", 300, 190, 50, 30},
        {"off the left and top", -20, -5, 60, 20},
        {"larger than the screen", -10, -10, 400, 260},
        {"wholly outside", 400, 0, 20, 20},
    };
    for (const Case& c : cases) {
        for (int maps : {1, 2}) {
            ScrollGame game;
            Map fg = holey_map(500, 300, 40, 3);
            Map bg = numbered_map(500, 300);
            register_graphic(1, 1, fg.record);
            register_graphic(1, 2, bg.record);
            // Set directly so that the region may reach outside the 320 x 200 screen.
            region[1] = {c.x, c.x + c.w, c.y, c.y + c.h};
            call(b_start, {0, 1, 1, maps == 2 ? 2 : 0, 1, 0});
            scroll[0].x0 = 17, scroll[0].y0 = 9;
            snum = 0;
            maps == 2 ? scroll_parallax() : scroll_simple();
            expect_screen(0, fg, 17, 9, maps == 2 ? &bg : nullptr, 0, 0, c.name);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The camera
// ---------------------------------------------------------------------------------------

struct CameraGame : ScrollGame {
    // Maps of 2000 x 1000 in a 200 x 100 window at (10, 20): x0 can go from 0 to 1800 and y0 from
    // 0 to 900.
    Map fg = numbered_map(2000, 1000);
    Map bg = numbered_map(2000, 1000);
    int cam = 0;
    explicit CameraGame(int maps = 2) {
        register_graphic(1, 1, fg.record);
        register_graphic(1, 2, bg.record);
        set_region(1, 10, 20, 200, 100);
        call(b_start, {0, 1, 1, maps == 2 ? 2 : 0, 1, 0});
        // The camera is a live process of ctype 1; scroll[0].camera holds its block address.
        cam = add_process(1);
        mem[cam + _Ctype] = 1;
        scroll[0].camera = cam;
    }
    void place(int x, int y) { mem[cam + _X] = x, mem[cam + _Y] = y; }
    // The camera's column and row inside the window.
    int64_t wx() const { return int64_t(mem[cam + _X]) - iscroll[0].map1_x; }
    int64_t wy() const { return int64_t(mem[cam + _Y]) - iscroll[0].map1_y; }
};

TEST(ScrollCamera, CentredWithoutRegions) {
    struct Case {
        const char* name;
        int x, y, resolution;
        int64_t want_x0, want_y0;
    } cases[] = {
        {"middle of the map", 1000, 500, 0, 1000 - 100, 500 - 50},
        {"clamped at the left", 30, 500, 0, 0, 450},
        {"clamped at the bottom right", 1990, 990, 0, 1800, 900},
        {"resolution 10", 7000, 3000, 10, 600, 250},
        {"negative resolution", -7000, -3000, -10, 600, 250},
        {"resolution -1 at INT_MIN", INT_MIN, INT_MIN, -1, 1800, 900},
    };
    for (const Case& c : cases) {
        CameraGame game;
        mem[game.cam + _Resolution] = c.resolution;
        game.place(c.x, c.y);
        call(b_move, {0});
        EXPECT_EQ(scroll[0].x0, c.want_x0) << c.name;
        EXPECT_EQ(scroll[0].y0, c.want_y0) << c.name;
        expect_window(0, game.fg, c.want_x0, c.want_y0, c.name);
    }
    CameraGame game;
    game.place(1000, 500);
    // With no regions the plane follows at once, so each move keeps the camera exactly at the
    // centre.
    for (int step = 0; step < 40; step++) {
        game.place(mem[game.cam + _X] + 7, mem[game.cam + _Y] - 3);
        call(b_move, {0});
        EXPECT_EQ(game.wx(), 100);  // the centre column an / 2
        EXPECT_EQ(game.wy(), 50);
    }
}

TEST(ScrollCamera, RegionsAndSpeed) {
    struct Case {
        const char* name;
        int region1, region2, speed;
        int jump_x;                 // camera moves this far right of the centre
        std::vector<int64_t> cols;  // camera's window column after each frame
    } cases[] = {
        {"speed 2 inside region2", -1, 2, 2, 10, {108, 106, 104, 102, 100, 100}},
        {"no speed: at once", -1, 2, 0, 10, {100, 100}},
        {"outside region2: to its border at once", -1, 2, 2, 70, {149, 147, 145}},
        {"region1: free inside", 3, -1, 0, 30, {130, 130}},
        {"region1: to its border", 3, -1, 0, 80, {139, 139}},
        {"region1 with speed limited by region2", 3, 2, 3, 60, {149, 146, 143, 140, 139}},
        {"negative speed is no limit", -1, 2, -5, 10, {100}},
    };
    for (const Case& c : cases) {
        CameraGame game;
        // Regions in screen coordinates; the window starts at (10, 20).
        ScrollGame::set_region(2, 10 + 50, 20 + 20, 100, 60);  // columns 50..149 of the window
        ScrollGame::set_region(3, 10 + 60, 20 + 30, 80, 40);   // columns 60..139
        game.place(1000, 500);
        call(b_move, {0});
        // The first move only centres the plane at 900, before any region or speed is set.
        ASSERT_EQ(scroll[0].x0, 900) << c.name;  // centred: inside both regions
        scroll[0].region1 = c.region1, scroll[0].region2 = c.region2, scroll[0].speed = c.speed;
        // The camera jumps to window column 100 + jump_x; the following moves bring it back
        // towards the centre.
        game.place(1000 + c.jump_x, 500);
        std::vector<int64_t> got;
        for (size_t i = 0; i < c.cols.size(); i++) {
            call(b_move, {0});
            got.push_back(game.wx());
        }
        // E.g. speed 2 from column 110: the plane moves at most 2 pixels a move, 108, 106, ...
        // 100. Jumping to 170, past region 2, the camera is brought to its border 149 at once,
        // then approaches at the speed.
        EXPECT_EQ(got, c.cols) << c.name;
        expect_window(0, game.fg, scroll[0].x0, scroll[0].y0, c.name);
    }
}

TEST(ScrollCamera, BackgroundRatio) {
    struct Case {
        const char* name;
        int ratio;
        std::vector<int> steps;  // camera moves, one per frame
        int64_t want_x1;
    } cases[] = {
        {"ratio 100 follows pixel for pixel", 100, {3, 5, -2, 7}, 13},
        {"ratio 0 never moves it", 0, {3, 5, -2, 7}, 0},
        {"ratio 200: one-pixel steps do not move it", 200, {1, 1, 1, 1}, 0},
        {"ratio 200 halves", 200, {4, 6, -2}, 4},
        {"ratio 50 doubles", 50, {3, 4}, 14},
        {"negative ratio goes the other way", -100, {3}, 0},  // clamped at 0
    };
    for (const Case& c : cases) {
        CameraGame game;
        scroll[0].ratio = c.ratio;
        game.place(1000, 500);
        // Centring moves the foreground by 900 and the background by that scaled by the ratio.
        call(b_move, {0});     // centred: the foreground jumps to 900, the background by ratio
        // A move with no camera leaves x1 where the program puts it, so only the following steps
        // count.
        scroll[0].camera = 0;  // and the program puts the background back at 0
        scroll[0].x1 = 0;
        call(b_move, {0});
        scroll[0].camera = game.cam;
        ASSERT_EQ(iscroll[0].map2_x, 0) << c.name;
        for (int d : c.steps) {
            game.place(mem[game.cam + _X] + d, 500);
            call(b_move, {0});
        }
        // The background moves by each foreground move times 100 / ratio, rounded each time: at
        // ratio 200 the steps 4, 6, -2 give 2 + 3 - 1 = 4, and 1-pixel steps give 0 each; at ratio
        // 50, 3 and 4 give 6 + 8 = 14; ratio 0 never moves it.
        EXPECT_EQ(scroll[0].x1, c.want_x1) << c.name;
        expect_back(0, game.bg, scroll[0].x1, scroll[0].y1, c.name);
    }
}

// The plane does not move for a camera that is not a live process.
TEST(ScrollCamera, InvalidCameraLeavesThePlane) {
    struct Case {
        const char* name;
        int (*camera)(int cam);
    } cases[] = {
        {"dead process",
         [](int cam) {
             // The block is freed: the address no longer names a live process.
             mem[cam + _Status] = status_free;
             return cam;
         }},
        {"inside a block", [](int cam) { return cam + 2; }},
        {"word equal to its address, not a block",
         [](int cam) {
             // A word holding its own address does not make that address a process block.
             mem[cam + _X] = cam + _X;
             return cam + _X;
         }},
        {"outside the process area", [](int) { return id_end + iloc_len; }},
        {"negative", [](int) { return INT_MIN; }},
        {"the largest value", [](int) { return INT_MAX; }},
    };
    for (const Case& c : cases) {
        CameraGame game;
        // At (1500, 700) a valid camera would move the plane off (0, 0), so x0 and y0 still 0 show
        // that nothing moved.
        game.place(1500, 700);
        scroll[0].camera = c.camera(game.cam);
        call(b_move, {0});
        EXPECT_EQ(scroll[0].x0, 0) << c.name;
        EXPECT_EQ(scroll[0].y0, 0) << c.name;
    }
}

// Extreme record values move nothing out of bounds (run under the sanitizers).
TEST(ScrollCamera, ExtremeRecordValues) {
    const int32_t values[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX};
    std::mt19937 rng(7);
    for (int maps : {1, 2}) {
        CameraGame game(maps);
        // Region 2 equals the window, so the region numbers drawn from it are in range.
        ScrollGame::set_region(2, 10, 20, 200, 100);
        for (int i = 0; i < 400; i++) {
            // Two times in three a value from the edge table, else any 32-bit value.
            auto v = [&] { return rng() % 3 ? values[rng() % 6] : int32_t(rng()); };
            // One draw in four runs with no camera.
            scroll[0].camera = rng() % 4 ? game.cam : 0;
            scroll[0].ratio = v(), scroll[0].speed = v();
            scroll[0].region1 = rng() % 2 ? 2 : v();
            scroll[0].region2 = rng() % 2 ? 2 : v();
            scroll[0].x0 = v(), scroll[0].y0 = v(), scroll[0].x1 = v(), scroll[0].y1 = v();
            mem[game.cam + _X] = v(), mem[game.cam + _Y] = v();
            mem[game.cam + _Resolution] = v();
            snum = 0;
            maps == 2 ? scroll_parallax() : scroll_simple();
            ASSERT_GE(scroll[0].x0, 0);
            // 1800 is the map width 2000 less the window width 200.
            ASSERT_LE(scroll[0].x0, 1800);
            expect_screen(0, game.fg, scroll[0].x0, scroll[0].y0, maps == 2 ? &game.bg : nullptr,
                          scroll[0].x1, scroll[0].y1, "extreme");
            if (HasFailure()) return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Sprites in a plane and planes in the frame cycle
// ---------------------------------------------------------------------------------------

TEST(ScrollSprites, DrawnByDepthInTheirPlanesOnly) {
    ScrollGame game;
    // An all-1 foreground; sprites are 2 x 2 graphics of colours 2 and 3 with control point 0 at
    // their top left.
    Map fg(64, 64, std::vector<uint8_t>(64 * 64, 1));
    register_graphic(1, 1, fg.record);
    register_graphic(1, 5, make_graphic({"22", "22"}, {{0, 0}}));
    register_graphic(1, 6, make_graphic({"33", "33"}, {{0, 0}}));
    ScrollGame::set_region(1, 100, 100, 10, 10);
    call(b_start, {2, 1, 1, 0, 1, 0});
    // Map (20, 30) is the window's corner, screen (100, 100): a sprite at map (21, 31) lands on
    // screen (101, 101).
    scroll[2].x0 = 20, scroll[2].y0 = 30;
    struct P {
        int x, y, z, graph, cnumber, status;
    } procs[] = {
        {21, 31, 0, 5, 0, status_alive},             // all planes
        {22, 31, 5, 6, 1 << 2, status_frozen},       // deeper: drawn first, then covered
        {25, 35, 0, 6, 1 << 3, status_alive},        // another plane: not drawn
        {27, 37, 0, 5, 1 << 2, status_sleeping},     // sleeping: not drawn
        {29, 38, 0, 6, (1 << 2) | 1, status_alive},  // at the window's edge: clipped
    };
    for (const P& p : procs) {
        const int id = add_process(1, p.status);
        mem[id + _Ctype] = 1, mem[id + _File] = 1, mem[id + _Graph] = p.graph;
        mem[id + _X] = p.x, mem[id + _Y] = p.y, mem[id + _Z] = p.z, mem[id + _Cnumber] = p.cnumber;
        mem[id + _Size] = 100;
    }
    // Counts the post-processing hook, which one draw of the plane must call exactly once.
    static int hook_calls;
    hook_calls = 0;
    post_process_scroll = [] { hook_calls++; };
    snum = 2;
    // ide must come back unchanged after the plane drew its processes.
    ide = 12345;
    scroll_simple();
    post_process_scroll = nullptr;
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(ide, 12345);
    std::vector<std::string> rows;
    // A 12 x 12 dump from (99, 99) takes a ring of pixels outside the window, which must stay
    // untouched.
    for (int y = 99; y < 111; y++) {
        std::string row;
        for (int x = 99; x < 111; x++)
            row += char_of(copia[y * vga_an + x]);
        rows.push_back(row);
    }
    // The deeper sprite of colour 3 at (102, 101) is covered by colour 2 at column 102, leaving 3
    // at 103; the last sprite shows only column 109, since column 110 is outside the window.
    EXPECT_EQ(join(rows), join({"............", ".1111111111.", ".1223111111.", ".1223111111.",
                                ".1111111111.", ".1111111111.", ".1111111111.", ".1111111111.",
                                ".1111111111.", ".1111111113.", ".1111111113.", "............"}));
}

// Planes in the frame cycle: the depth order with its ties, the background restore that a
// full-screen plane 0 makes unnecessary, and the windows marked for the screen update.
TEST(ScrollFrames, DepthOrderAndRestore) {
    const char* source = "global fpg\n"
                         "main:\n"
                         " lfrm 0\n"
                         " ljmp main\n";
    zortest::Game game(source);
    Map a(64, 64, std::vector<uint8_t>(64 * 64, 1));
    Map b(64, 64, std::vector<uint8_t>(64 * 64, 2));
    register_graphic(1, 1, a.record);
    register_graphic(1, 2, b.record);
    register_graphic(1, 3, make_graphic({"44", "44"}, {{0, 0}}));
    // Points id and ide at the first process block before the built-ins are called directly.
    id = ide = id_start;
    reset_regions();
    // Plane 0 covers screen 10..29 and plane 1 covers 20..39 on both axes; they overlap on 20..29.
    ScrollGame::set_region(1, 10, 10, 20, 20);
    ScrollGame::set_region(2, 20, 20, 20, 20);
    call(b_start, {0, 1, 1, 0, 1, 0});
    call(b_start, {1, 1, 2, 0, 2, 0});
    const int p = add_process(1);
    // A 2 x 2 sprite of colour 4 at (24, 24), inside the overlap.
    mem[p + _File] = 1, mem[p + _Graph] = 3, mem[p + _Size] = 100;
    mem[p + _X] = 24, mem[p + _Y] = 24;
    // The saved background is all 9, so a restored pixel shows as 9.
    std::memset(copia2, 9, size_t(vga_an) * vga_al);
    // Restore type 1: the whole background is put back every frame.
    mem[restore_type] = 1;  // the whole background every frame
    struct Case {
        const char* name;
        int z0, z1, zp;
        uint8_t at_overlap, at_sprite;
    } cases[] = {
        {"equal depths: plane 1, plane 0, then the process", 0, 0, 0, 1, 4},
        {"plane 1 in front", 10, -10, 0, 2, 2},
        {"process behind both", 0, 0, 20, 1, 1},
    };
    for (const Case& c : cases) {
        scroll[0].z = c.z0, scroll[1].z = c.z1, mem[p + _Z] = c.zp;
        game.frames(1);
        EXPECT_EQ(copia[25 * vga_an + 35], 2) << c.name;  // plane 1 only
        EXPECT_EQ(copia[22 * vga_an + 22], c.at_overlap) << c.name;
        EXPECT_EQ(copia[24 * vga_an + 24], c.at_sprite) << c.name;
        EXPECT_EQ(copia[5 * vga_an + 5], 9) << c.name;  // the background outside
    }
    // Plane 0 over the whole screen: the background is not restored under it.
    call(b_stop, {1});
    // Region 3 is the whole screen.
    region[3] = {0, vga_an, 0, vga_al};
    // Restarting plane 0 stops it first, then starts it on region 3.
    call(b_start, {0, 1, 1, 0, 3, 0});
    std::memset(copia, 0, size_t(vga_an) * vga_al);
    game.frames(1);
    // Pixel (5, 5) was zeroed and is now inside plane 0, so it shows the plane, not the
    // background.
    EXPECT_EQ(copia[5 * vga_an + 5], 1);
    static int restores;
    restores = 0;
    background_to_buffer = [] { restores++; };
    game.frames(2);
    // No background restore while plane 0 covers the whole screen.
    EXPECT_EQ(restores, 0);
    call(b_stop, {0});
    game.frames(1);
    background_to_buffer = nullptr;
    // Once plane 0 is stopped, one frame brings one restore back.
    EXPECT_EQ(restores, 1);
}

// ---------------------------------------------------------------------------------------
// Unloading the graphics a plane draws
// ---------------------------------------------------------------------------------------

TEST(ScrollUnload, StopsThePlaneAndItsProcesses) {
    struct Case {
        const char* name;
        int unload;  // 20 unload_fpg(file 0), 75 unload_map(1000)
        std::vector<bool> planes_on;
        std::vector<bool> kept;  // processes: plane 0 only, plane 1 only, plane 2 only, any
    } cases[] = {
        {"the pack", 20, {false, false, true}, {false, false, true, true}},
        {"the map", 75, {true, false, false}, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        ScrollGame game;
        zortest::ScratchCwd dir;
        using namespace fixtures;
        // A pack with graphics 1 and 2 and a separate map, written into the scratch directory.
        write_file("a.fpg", fpg_file(palette(), {graphic(1, 30, 30), graphic(2, 30, 30)}));
        write_file("a.map", map_file(palette(), graphic(0, 40, 40)));
        // Writes a file name into the game's buffer `buf`, cleared first so the name ends in 0,
        // and returns its address relative to itxt.
        auto name = [&](const char* s) {
            const int32_t at = game.sym("buf");
            std::memset(&mem[at], 0, 64);
            std::memcpy(&mem[at], s, std::strlen(s));
            return at - itxt;
        };
        // Built-in 3 loads the pack and returns its file code 0; built-in 73 loads the map and
        // returns its code 1000.
        ASSERT_EQ(call(3, {name("a.fpg")}), 0);
        ASSERT_EQ(call(73, {name("a.map")}), 1000);
        call(b_start, {0, 0, 1, 0, 0, 0});
        // Plane 1 draws the map over the pack's graphic 2, so it depends on both.
        call(b_start, {1, 0, 1000, 2, 0, 0});  // the map over the pack's graphic
        call(b_start, {2, 0, 1000, 0, 0, 0});
        std::vector<int> ids;
        // Masks 1, 2 and 4 tie a process to plane 0, 1 or 2 alone; 0 ties it to every plane.
        for (int cn : {1, 2, 4, 0}) {
            ids.push_back(add_process(1));
            mem[ids.back() + _Ctype] = 1, mem[ids.back() + _Cnumber] = cn;
        }
        // Unloading the pack stops planes 0 and 1, which draw its graphics; unloading the map
        // stops planes 1 and 2. Processes whose planes all stopped are removed.
        call(c.unload, {c.unload == 20 ? 0 : 1000});
        for (int n = 0; n < 3; n++)
            EXPECT_EQ(iscroll[n].on != 0, c.planes_on[size_t(n)]) << c.name << " plane " << n;
        for (size_t i = 0; i < ids.size(); i++)
            EXPECT_EQ(mem[ids[i] + _Status] != status_free, c.kept[i]) << c.name << " #" << i;
        // The planes left on still draw.
        for (int n = 0; n < 3; n++)
            if (iscroll[n].on) {
                snum = n;
                iscroll[n].on == 2 ? scroll_parallax() : scroll_simple();
            }
    }
}

}  // namespace
