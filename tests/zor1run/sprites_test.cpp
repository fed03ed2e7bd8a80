// Sprite drawing, pixel-exact on small graphics: placement by the centre, mirrors,
// clipping on every side, transparency, scaling steps, rotation, view tables and the boxes
// left for the partial screen update.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "harness.h"
#include "planes.h"
#include "startup.h"
#include "zordll.h"

using namespace gfxtest;

namespace {

const std::vector<std::string> g4x3 = {"1234", "5678", "9ABC"};

struct Box {
    int x0, y0, x1, y1;
};
void expect_box(Box want) {
    EXPECT_EQ(x0s, want.x0);
    EXPECT_EQ(y0s, want.y0);
    EXPECT_EQ(x1s, want.x1);
    EXPECT_EQ(y1s, want.y1);
}

struct Region {
    int x0, x1, y0, y1;
};

// Unscaled drawing: the centre rules, both mirrors and clipping against each side of the
// window, with the unclipped box in x0s..y1s.
TEST(Sprites, UnscaledPlacementMirrorsAndClipping) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        int x, y, flags;
        Region clip;  // region 1; x1 < 0 means no region (the whole canvas)
        std::vector<std::string> want;
        Box box;
    } cases[] = {
        {"centre is point 0",
         {{1, 1}},
         2,
         2,
         0,
         {0, -1, 0, 0},
         {"........", ".1234...", ".5678...", ".9ABC...", "........", "........"},
         {1, 1, 4, 3}},
        {"no points: middle rounded down",
         {},
         2,
         2,
         0,
         {0, -1, 0, 0},
         {"........", "1234....", "5678....", "9ABC....", "........", "........"},
         {0, 1, 3, 3}},
        {"point 0 x 65535: middle",
         {{65535, 0}},
         2,
         2,
         0,
         {0, -1, 0, 0},
         {"........", "1234....", "5678....", "9ABC....", "........", "........"},
         {0, 1, 3, 3}},
        {"horizontal mirror about the centre column",
         {{1, 1}},
         2,
         2,
         1,
         {0, -1, 0, 0},
         {"........", "4321....", "8765....", "CBA9....", "........", "........"},
         {0, 1, 3, 3}},
        {"vertical mirror about the centre row",
         {{1, 0}},
         2,
         2,
         2,
         {0, -1, 0, 0},
         {".9ABC...", ".5678...", ".1234...", "........", "........", "........"},
         {1, 0, 4, 2}},
        {"both mirrors",
         {{0, 0}},
         5,
         4,
         3,
         {0, -1, 0, 0},
         {"........", "........", "..CBA9..", "..8765..", "..4321..", "........"},
         {2, 2, 5, 4}},
        {"cut on the left",
         {{0, 0}},
         -2,
         1,
         0,
         {0, -1, 0, 0},
         {"........", "34......", "78......", "BC......", "........", "........"},
         {-2, 1, 1, 3}},
        {"cut on the right",
         {{0, 0}},
         6,
         0,
         0,
         {0, -1, 0, 0},
         {"......12", "......56", "......9A", "........", "........", "........"},
         {6, 0, 9, 2}},
        {"cut on top",
         {{0, 0}},
         1,
         -2,
         0,
         {0, -1, 0, 0},
         {".9ABC...", "........", "........", "........", "........", "........"},
         {1, -2, 4, 0}},
        {"cut at the bottom",
         {{0, 0}},
         1,
         4,
         0,
         {0, -1, 0, 0},
         {"........", "........", "........", "........", ".1234...", ".5678..."},
         {1, 4, 4, 6}},
        {"mirrored and cut on the left",
         {{0, 0}},
         1,
         0,
         1,
         {0, -1, 0, 0},
         {"21......", "65......", "A9......", "........", "........", "........"},
         {-2, 0, 1, 2}},
        {"both mirrors cut on top and right",
         {{0, 0}},
         7,
         1,
         3,
         {0, -1, 0, 0},
         {"....8765", "....4321", "........", "........", "........", "........"},
         {4, -1, 7, 1}},
        {"region cuts every side",
         {{0, 0}},
         1,
         1,
         0,
         {2, 4, 2, 3},
         {"........", "........", "..67....", "........", "........", "........"},
         {1, 1, 4, 3}},
        {"wholly outside the window",
         {{0, 0}},
         8,
         0,
         0,
         {0, -1, 0, 0},
         {"........", "........", "........", "........", "........", "........"},
         {8, 0, 11, 2}},
        {"zero-width window",
         {{0, 0}},
         1,
         1,
         0,
         {3, 3, 0, 6},
         {"........", "........", "........", "........", "........", "........"},
         {1, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingState st;
        register_graphic(1, 5, make_graphic(g4x3, c.points));
        int reg = -1;
        if (c.clip.x1 >= 0) {
            region[1] = {c.clip.x0, c.clip.x1, c.clip.y0, c.clip.y1};
            reg = 1;
        }
        Canvas canvas(8, 6);
        put_sprite(1, 5, c.x, c.y, 0, 100, c.flags, reg, canvas.px.data(), 8, 6);
        EXPECT_EQ(join(canvas.rows()), join(c.want));
        expect_box(c.box);
    }
}

// Flag 4 writes ghost[target * 256 + source]; source 0 leaves the target alone, also when
// mirrored, cut, or scaled. The test table is ghost[a * 256 + b] = a + 2b.
TEST(Sprites, TransparencyThroughGhost) {
    struct Case {
        const char* name;
        int x, flags, size;
        std::vector<std::string> want;
    } cases[] = {
        {"unscaled", 0, 4, 100, {"3.7..", "B9...", "....."}},
        {"mirrored and cut", 1, 5, 100, {".3", "9B"}},
        {"scaled", 0, 4, 200, {"33..77", "33..77", "BB99..", "BB99.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingState st;
        register_graphic(0, 1, make_graphic({"1.3", "54."}, {{0, 0}}));
        const int an = 6, al = 4;
        Canvas canvas(an, al, 1);
        put_sprite(0, 1, c.x, 0, 0, c.size, c.flags, -1, canvas.px.data(), an, al);
        std::vector<std::string> want;
        for (int y = 0; y < al; y++) {
            std::string row = y < int(c.want.size()) ? c.want[y] : "";
            row.resize(size_t(an), '.');
            for (char& ch : row)
                if (ch == '.') ch = '1';  // untouched background
            want.push_back(row);
        }
        EXPECT_EQ(join(canvas.rows()), join(want));
    }
}

// Scaled drawing: box from the centre, 8.8 steps taken in single precision, mirrors and
// clipping that keep the unclipped sampling.
TEST(Sprites, ScaledSteps) {
    struct Case {
        const char* name;
        int x, y, size, flags;
        std::vector<std::string> want;
        Box box;
    } cases[] = {
        {"double size",
         4,
         2,
         200,
         0,
         {"11223344", "11223344", "55667788", "55667788", "99AABBCC", "99AABBCC"},
         {0, 0, 7, 5}},
        {"one and a half: steps of 170/256 and 192/256",
         3,
         1,
         150,
         0,
         {"112234..", "112234..", "556678..", "99AABC..", "........", "........"},
         {0, 0, 5, 3}},
        {"one and a half mirrored",
         1,
         1,
         150,
         1,
         {"443321..", "443321..", "887765..", "CCBBA9..", "........", "........"},
         {0, 0, 5, 3}},
        {"one and a half cut on the left keeps the sampling",
         1,
         1,
         150,
         0,
         {"2234....", "2234....", "6678....", "AABC....", "........", "........"},
         {-2, 0, 3, 3}},
        {"one and a half cut at the bottom right",
         6,
         4,
         150,
         0,
         {"........", "........", "........", "...11223", "...11223", "...55667"},
         {3, 3, 8, 6}},
        {"half size",
         3,
         2,
         50,
         0,
         {"........", "........", "..13....", "........", "........", "........"},
         {2, 2, 3, 2}},
        {"size 0 draws nothing",
         3,
         2,
         0,
         0,
         {"........", "........", "........", "........", "........", "........"},
         {3, 2, 2, 1}},
        {"negative size draws nothing",
         3,
         2,
         -100,
         0,
         {"........", "........", "........", "........", "........", "........"},
         {5, 3, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingState st;
        register_graphic(0, 1, make_graphic(g4x3));  // centre (2, 1)
        Canvas canvas(8, 6);
        put_sprite(0, 1, c.x, c.y, 0, c.size, c.flags, -1, canvas.px.data(), 8, 6);
        EXPECT_EQ(join(canvas.rows()), join(c.want));
        expect_box(c.box);
    }
}

// The opaque scaled loop (rows built once per source row, drawn sixteen pixels at a time)
// against the see-through loop with a table that returns the source colour, which writes
// pixel by pixel: on a graphic wider than the vector step, with holes, over a background,
// at sizes that repeat, skip and mirror rows and columns, the two must draw the same.
TEST(Sprites, ScaledOpaqueMatchesPixelByPixel) {
    std::mt19937 rng(7);
    std::vector<std::string> rows;
    for (int y = 0; y < 9; y++) {
        std::string row;
        for (int x = 0; x < 37; x++)
            row += ".123456789ABCDEF"[rng() % 16];
        rows.push_back(row);
    }
    for (int size : {150, 200, 73, 310, 100 * 64 / 37})
        for (int flags = 0; flags < 4; flags++)
            for (int x : {40, 3, 77}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", flags " + std::to_string(flags) +
                             ", x " + std::to_string(x));
                DrawingState st;
                for (int a = 0; a < 256; a++)
                    for (int b = 0; b < 256; b++)
                        st.ghost_table[size_t(a * 256 + b)] = uint8_t(b);
                register_graphic(0, 1, make_graphic(rows));
                Canvas opaque(80, 48), seen(80, 48);
                for (size_t i = 0; i < opaque.px.size(); i++)
                    opaque.px[i] = seen.px[i] = uint8_t(1 + i % 7);
                put_sprite(0, 1, x, 20, 0, size, flags, -1, opaque.px.data(), 80, 48);
                put_sprite(0, 1, x, 20, 0, size, flags | 4, -1, seen.px.data(), 80, 48);
                ASSERT_EQ(opaque.px, seen.px);
            }
}

// A quarter turn counter-clockwise lays the top row along the left side, bottom to top.
TEST(Sprites, RotatedQuarterTurn) {
    DrawingState st;
    register_graphic(0, 1, make_graphic({"12345", "6789A", "BCDEF", "GHIJK", "LMNOP"}, {{0, 0}}));
    Canvas canvas(12, 10);
    put_sprite(0, 1, 4, 6, 90000, 100, 0, -1, canvas.px.data(), 12, 10);
    const std::vector<std::string> rows = canvas.rows();
    std::string left_side;
    for (int y = 6; y >= 3; y--)
        left_side += rows[size_t(y)][4];
    EXPECT_EQ(left_side, "1234");
    // The top corner row is a span whose ends fall in one column: nothing.
    EXPECT_EQ(rows[2], "............");
    EXPECT_EQ(join(rows), join({"............", "............", "............", "....4AKP....",
                                "....38JO....", "....27HM....", "....16BGL...", "............",
                                "............", "............"}));
    expect_box({4, 2, 8, 6});
}

// The rotated quadrilateral follows both mirrors; both at once reflect the corners through
// the centre point; size 0 collapses everything onto it.
TEST(Sprites, RotatedBoxes) {
    struct Case {
        const char* name;
        int angle, size, flags;
        Box box;
        bool draws;
    } cases[] = {
        {"quarter turn", 90000, 100, 0, {4, 2, 8, 6}, true},
        {"horizontal mirror", 90000, 100, 1, {0, 2, 4, 6}, true},
        {"vertical mirror", 90000, 100, 2, {4, 6, 8, 10}, true},
        {"both mirrors: point reflection", 90000, 100, 3, {0, 6, 4, 10}, true},
        {"size 0: the single point", 45000, 0, 0, {4, 6, 4, 6}, false},
        {"beyond 16-bit coordinates: not drawn", 45000, 5000000, 0, {0, 0, -1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingState st;
        register_graphic(0, 1,
                         make_graphic({"12345", "6789A", "BCDEF", "GHIJK", "LMNOP"}, {{0, 0}}));
        Canvas canvas(12, 12);
        put_sprite(0, 1, 4, 6, c.angle, c.size, c.flags, -1, canvas.px.data(), 12, 12);
        expect_box(c.box);
        EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0) != 144, c.draws);
    }
}

// Cutting a rotated sprite to a window draws exactly the part of the uncut sprite inside
// it: the cut spans start their texture walk as many steps in as they cut.
TEST(Sprites, RotatedClippingKeepsTheSampling) {
    const std::vector<std::string> art = {"123456", "789ABC", "DEFGHI", "JKLMNO", "PQRSTU"};
    const Region windows[] = {{0, 20, 0, 20}, {9, 20, 0, 20}, {0, 9, 0, 20},
                              {0, 20, 9, 20}, {0, 20, 0, 9},  {7, 11, 6, 12}};
    for (int angle : {30000, 90000, 200000, -45000})
        for (int flags : {0, 1, 2, 3, 4})
            for (const Region& w : windows) {
                SCOPED_TRACE("angle " + std::to_string(angle) + " flags " + std::to_string(flags) +
                             " window " + std::to_string(w.x0) + "," + std::to_string(w.x1) + "," +
                             std::to_string(w.y0) + "," + std::to_string(w.y1));
                DrawingState st;
                register_graphic(0, 1, make_graphic(art));
                Canvas whole(20, 20, 1), cut(20, 20, 1);
                put_sprite(0, 1, 9, 9, angle, 170, flags, -1, whole.px.data(), 20, 20);
                region[3] = {w.x0, w.x1, w.y0, w.y1};
                put_sprite(0, 1, 9, 9, angle, 170, flags, 3, cut.px.data(), 20, 20);
                for (int y = 0; y < 20; y++)
                    for (int x = 0; x < 20; x++) {
                        const bool inside = x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1;
                        const uint8_t want = inside ? whole.px[size_t(y * 20 + x)] : 1;
                        ASSERT_EQ(cut.px[size_t(y * 20 + x)], want) << "at " << x << "," << y;
                    }
            }
}

// The widest graphic (32768 columns) turned by a hair keeps its single row: the texture walk
// reaches the last column without running past the 32-bit range.
TEST(Sprites, RotatedWidestGraphic) {
    DrawingState st;
    std::vector<uint8_t> px(32768);
    for (size_t i = 0; i < px.size(); i++)
        px[i] = uint8_t(i % 255 + 1);
    register_graphic(0, 1, make_record(32768, 1, {}, px));
    for (int flags : {0, 4}) {
        SCOPED_TRACE(flags);
        Canvas canvas(32768, 1, 1);
        put_sprite(0, 1, 16384, 0, 1, 100, flags, -1, canvas.px.data(), 32768, 1);
        expect_box({0, 0, 32767, 0});
        // Over colour 1, the fixture's ghost table gives sample + 2.
        for (size_t i = 0; i < px.size(); i++)
            ASSERT_EQ(canvas.px[i], flags ? uint8_t(px[i] + 2) : px[i]) << "column " << i;
    }
}

// The span routines: n steps between the two texture points, o steps skipped when cut;
// the transparent ones write ghost[sample * 256 + target].
TEST(Sprites, SpanRoutines) {
    DrawingState st;
    const uint8_t tex[8] = {1, 2, 0, 4, 5, 6, 7, 8};  // 4 x 2
    struct Case {
        const char* name;
        int which, n, m, o, gx0, gy0, gx1, gy1;
        std::string want;  // the row after drawing over 3s
    } cases[] = {
        {"plain, along the top row", 0, 3, 0, 0, 0, 0, 3 << 16, 0, "12343"},
        {"plain, diagonal", 0, 1, 0, 0, 0, 0, 3 << 16, (1 << 16) + 65535, "18333"},
        {"cut: skips o steps, draws m + 1", 2, 3, 1, 1, 0, 0, 3 << 16, 0, "23333"},
        {"cut backwards", 2, 3, 2, 1, 3 << 16, 1 << 16, 0, 1 << 16, "76533"},
        {"transparent", 1, 3, 0, 0, 0, 0, 3 << 16, 0, "783A3"},
        {"transparent cut", 3, 3, 0, 3, 0, 0, 3 << 16, 0, "A3333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t row[5] = {3, 3, 3, 3, 3};
        switch (c.which) {
        case 0: sp_scan(row, c.n, tex, 4, c.gx0, c.gy0, c.gx1, c.gy1); break;
        case 1: sp_scang(row, c.n, tex, 4, c.gx0, c.gy0, c.gx1, c.gy1); break;
        case 2: sp_scanc(row, c.n, c.m, c.o, tex, 4, c.gx0, c.gy0, c.gx1, c.gy1); break;
        case 3: sp_scancg(row, c.n, c.m, c.o, tex, 4, c.gx0, c.gy0, c.gx1, c.gy1); break;
        }
        std::string got;
        for (uint8_t v : row)
            got += char_of(v);
        EXPECT_EQ(got, c.want);
    }
}

// ---------------------------------------------------------------------------------------
// Processes: pinta_sprite reads the locals, chooses views, clips and records the box.
// ---------------------------------------------------------------------------------------

constexpr int proc = 1001;  // a process block in mem for the tests

struct ProcessCanvas : DrawingState {
    Canvas canvas{8, 6};
    ProcessCanvas() {
        alloc_mem();
        copia = canvas.px.data();
        vga_an = 8, vga_al = 6;
        reset_regions();
        ide = proc;
        mem[proc + _File] = 0;
        mem[proc + _Graph] = 1;
        mem[proc + _Size] = 100;
        mem[proc + _Region] = 0;
        mem[proc + _x0] = mem[proc + _y0] = mem[proc + _y1] = 77;
        mem[proc + _x1] = -1;
    }
    ~ProcessCanvas() { copia = nullptr; }
};

// The box left in _x0.._y1 is the drawn box cut to the window (its right and bottom ends
// at most the window's exclusive bounds); an empty one leaves the locals alone.
TEST(Sprites, ProcessBoxAndPosition) {
    struct Case {
        const char* name;
        int x, y, resolution, size, reg_x1;
        Box locals;
        std::vector<std::string> want;
    } cases[] = {
        {"inside",
         3,
         2,
         0,
         100,
         8,
         {2, 1, 5, 3},
         {"........", "..1234..", "..5678..", "..9ABC..", "........", "........"}},
        {"resolution divides the position",
         35,
         29,
         10,
         100,
         8,
         {2, 1, 5, 3},
         {"........", "..1234..", "..5678..", "..9ABC..", "........", "........"}},
        {"negative position truncates toward zero",
         -19,
         29,
         10,
         100,
         8,
         {0, 1, 1, 3},
         {"........", "34......", "78......", "BC......", "........", "........"}},
        {"cut by the region's right side",
         6,
         2,
         0,
         100,
         7,
         {5, 1, 7, 3},
         {"........", ".....12.", ".....56.", ".....9A.", "........", "........"}},
        {"outside: locals unchanged",
         20,
         2,
         0,
         100,
         8,
         {77, 77, -1, 77},
         {"........", "........", "........", "........", "........", "........"}},
        {"size 0: locals unchanged",
         3,
         2,
         0,
         0,
         8,
         {77, 77, -1, 77},
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessCanvas pc;
        register_graphic(0, 1, make_graphic(g4x3, {{1, 1}}));
        region[0] = {0, c.reg_x1, 0, 6};
        mem[proc + _X] = c.x;
        mem[proc + _Y] = c.y;
        mem[proc + _Resolution] = c.resolution;
        mem[proc + _Size] = c.size;
        pinta_sprite();
        EXPECT_EQ(join(pc.canvas.rows()), join(c.want));
        EXPECT_EQ(mem[proc + _x0], c.locals.x0);
        EXPECT_EQ(mem[proc + _y0], c.locals.y0);
        EXPECT_EQ(mem[proc + _x1], c.locals.x1);
        EXPECT_EQ(mem[proc + _y1], c.locals.y1);
    }
}

// View tables: the angle picks one of m graphics; a negative code mirrors; a bad count
// draws nothing; the angle is brought into one turn and never rotates the graphic.
TEST(Sprites, ViewTables) {
    constexpr int table = 5000;
    struct Case {
        const char* name;
        std::vector<int32_t> views;  // count first
        int angle, flags;
        int want_graph, want_flags, want_angle;
        std::string want_row;  // columns 2..4 of the centre row
    } cases[] = {
        {"angle 0: view 0", {4, 1, 2, 3, 4}, 0, 0, 1, 0, 0, ".Aa"},
        {"44999: still view 0", {4, 1, 2, 3, 4}, 44999, 0, 1, 0, 44999, ".Aa"},
        {"45000: view 1", {4, 1, 2, 3, 4}, 45000, 0, 2, 0, 45000, ".Bb"},
        {"134999: view 1", {4, 1, 2, 3, 4}, 134999, 0, 2, 0, 134999, ".Bb"},
        {"315000 wraps to view 0", {4, 1, 2, 3, 4}, 315000, 0, 1, 0, 315000, ".Aa"},
        {"-45000 is brought into the turn", {4, 1, 2, 3, 4}, -45000, 0, 1, 0, 315000, ".Aa"},
        {"720000 + 180000", {4, 1, 2, 3, 4}, 900000, 0, 3, 0, 180000, ".Cc"},
        {"negative code: mirrored", {4, 1, -2, 3, 4}, 90000, 0, 2, 1, 90000, "bB."},
        {"flag 1 and bits above 7 cleared", {4, 1, 2, 3, 4}, 0, 0x103, 1, 2, 0, ".Aa"},
        {"count 0 draws nothing", {0, 1}, 0, 0, 9, 0, 0, "..."},
        {"count 257 draws nothing", {257, 1}, 0, 0, 9, 0, 0, "..."},
        {"a bad table leaves the locals alone", {0, 1}, -45000, 0x103, 9, 0x103, -45000, "..."},
        {"the most negative code: mirrored, not drawn",
         {4, INT_MIN, 2, 3, 4},
         0,
         0,
         INT_MIN,
         1,
         0,
         "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessCanvas pc;
        // Each view graphic is 2 x 1: the letter, then its lower-case twin, centre (0, 0).
        for (int k = 1; k <= 4; k++)
            register_graphic(
                0, k, make_record(2, 1, {{0, 0}}, {uint8_t('A' + k - 1), uint8_t('a' + k - 1)}));
        std::copy(c.views.begin(), c.views.end(), &mem[table]);
        mem[proc + _XGraph] = table;
        mem[proc + _Graph] = 9;
        mem[proc + _Angle] = c.angle;
        mem[proc + _Flags] = c.flags;
        mem[proc + _X] = 3, mem[proc + _Y] = 2;
        pinta_sprite();
        EXPECT_EQ(mem[proc + _Graph], c.want_graph);
        EXPECT_EQ(mem[proc + _Flags], c.want_flags);
        EXPECT_EQ(mem[proc + _Angle], c.want_angle);
        std::string row;
        for (int x = 2; x <= 4; x++) {
            const uint8_t v = pc.canvas.px[size_t(2 * 8 + x)];
            row += v == 0 ? '.' : char(v);
        }
        EXPECT_EQ(row, c.want_row);
    }
}

// Invalid files and graphics skip the process quietly; put_sprite reports them in the
// lookup's order, the missing record only once the region is known not to be empty.
TEST(Sprites, LookupErrors) {
    struct Case {
        const char* name;
        int file, graph, reg;
        int error;  // 0: none
    } cases[] = {
        {"file 64", 64, 0, 0, 109},
        {"file -1 before a bad code", -1, 5000, 0, 109},
        {"code 0", 1, 0, 0, 110},
        {"code 1000 of file 1", 1, 1000, 0, 110},
        {"code 1999 of file 0 is in range", 0, 1999, 0, 121},
        {"file not loaded", 2, 1, 0, 111},
        {"no such graphic", 1, 7, 0, 121},
        {"no such graphic, empty region: quiet", 1, 7, 4, 0},
        {"present", 1, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingState st;
        exit_hook = [](int s) { throw zortest::GameExit(s); };
        register_graphic(1, 5, make_graphic(g4x3));
        region[4] = {10, 20, 0, 6};  // right of the canvas
        Canvas canvas(8, 6);
        v_function = 24;
        zortest::Ended end = zortest::capture_end(
            [&] { put_sprite(c.file, c.graph, 2, 2, 0, 100, 0, c.reg, canvas.px.data(), 8, 6); });
        EXPECT_EQ(end.ended, c.error != 0);
        if (c.error) { EXPECT_NE(end.output.find(error_text(c.error)), std::string::npos); }

        // The process path never reports.
        alloc_mem();
        copia = canvas.px.data(), vga_an = 8, vga_al = 6;
        ide = proc;
        mem[proc + _File] = c.file, mem[proc + _Graph] = c.graph, mem[proc + _Size] = 100;
        end = zortest::capture_end([] { pinta_sprite(); });
        EXPECT_FALSE(end.ended);
        copia = nullptr;
    }
}

// A region defined under a larger screen mode stays inside the frame buffer.
TEST(Sprites, RegionLargerThanTheScreenIsCut) {
    DrawingState st;
    alloc_mem();
    std::vector<uint8_t> frame(8 * 6 + 64, 0);
    copia = frame.data();
    vga_an = 8, vga_al = 6;
    region[2] = {0, 640, 0, 480};
    ide = proc;
    register_graphic(0, 1, make_graphic({"1234", "5678", "9ABC", "DEFG"}, {{0, 0}}));
    mem[proc + _File] = 0, mem[proc + _Graph] = 1, mem[proc + _Size] = 100;
    mem[proc + _Region] = 2, mem[proc + _X] = 6, mem[proc + _Y] = 4;
    for (int angle : {0, 10000}) {
        mem[proc + _Angle] = angle;
        pinta_sprite();
        EXPECT_TRUE(std::all_of(frame.begin() + 48, frame.end(), [](uint8_t v) { return v == 0; }));
    }
    EXPECT_EQ(frame[4 * 8 + 6], 1);
    EXPECT_EQ(mem[proc + _x1], 8);  // cut to the screen's exclusive right bound
    copia = nullptr;
}

// A plug-in drawer replaces the drawing: it gets the pixels, position, size, centre and
// the process's angle, size and flags; nothing is drawn or recorded by the run-time.
struct HookCall {
    const uint8_t* pixels;
    int x, y, an, al, xg, yg, angle, size, flags;
    int clipx1;
};
HookCall hook_call;
void fake_drawer(uint8_t* p, int x, int y, int an, int al, int xg, int yg, int angle, int size,
                 int flags) {
    hook_call = {p, x, y, an, al, xg, yg, angle, size, flags, clipx1};
}

TEST(Sprites, ReplacementDrawer) {
    ProcessCanvas pc;
    uint8_t* record = make_graphic(g4x3, {{3, 2}});
    register_graphic(0, 1, record);
    region[0] = {0, 5, 0, 6};
    mem[proc + _X] = 40, mem[proc + _Y] = 20, mem[proc + _Resolution] = 10;
    mem[proc + _Angle] = 1234, mem[proc + _Size] = 55, mem[proc + _Flags] = 6;
    putsprite = reinterpret_cast<ZorHook>(fake_drawer);
    pinta_sprite();
    putsprite = nullptr;
    EXPECT_EQ(hook_call.pixels, record + 64 + 4);
    EXPECT_EQ(hook_call.x, 4);
    EXPECT_EQ(hook_call.y, 2);
    EXPECT_EQ(hook_call.an, 4);
    EXPECT_EQ(hook_call.al, 3);
    EXPECT_EQ(hook_call.xg, 3);
    EXPECT_EQ(hook_call.yg, 2);
    EXPECT_EQ(hook_call.angle, 1234);
    EXPECT_EQ(hook_call.size, 55);
    EXPECT_EQ(hook_call.flags, 6);
    EXPECT_EQ(hook_call.clipx1, 5);  // the window is set before the call
    EXPECT_EQ(std::count(pc.canvas.px.begin(), pc.canvas.px.end(), 0), 48);
    EXPECT_EQ(mem[proc + _x1], -1);
}

// A process in a scroll plane is clipped to the plane's window and placed relative to the
// plane's view of its map; its box is not recorded.
TEST(Sprites, ProcessInAScrollPlane) {
    ProcessCanvas pc;
    register_graphic(0, 1, make_graphic(g4x3, {{0, 0}}));
    snum = 2;
    iscroll[2].on = 1;
    iscroll[2].x = 1, iscroll[2].y = 1, iscroll[2].an = 4, iscroll[2].al = 3;
    iscroll[2].map1_x = 100, iscroll[2].map1_y = 50;
    mem[proc + _Ctype] = 1;
    mem[proc + _X] = 101, mem[proc + _Y] = 51;
    pinta_sprite();
    EXPECT_EQ(join(pc.canvas.rows()),
              join({"........", "........", "..123...", "..567...", "........", "........"}));
    EXPECT_EQ(mem[proc + _x1], -1);
    iscroll[2] = {};
}

}  // namespace
