// Mode 7 planes: the angle tables, start_mode7 and stop_mode7 with their errors, the floor
// (hand-worked views, and a plain per-pixel renderer over random planes), the camera, the
// plane's sprites, and hostile record values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "gfx_fixture.h"
#include "harness.h"
#include "mini_game.h"
#include "mode7.h"
#include "planes.h"
#include "regions.h"
#include "resources.h"
#include "zordll.h"

using mini_game::add_process;
using mini_game::call;
using zortest::capture_end;

namespace {

// Built-in numbers passed to call(). unload_fpg is used to stop a plane by unloading the file it
// draws from.
enum Code { start_mode7_ = 54, stop_mode7_ = 55, unload_fpg_ = 20 };
constexpr uint8_t untouched = 0xEE;  // frame buffer fill no test graphic uses
// Scene gives every plane this colour, so map misses without an exterior are recognisable.
constexpr uint8_t outside_colour = 77;

// A graphic of file 1 whose pixel (x, y) is f(x, y).
template <class F> uint8_t* graphic(int an, int al, F f) {
    // Row-major, one byte per pixel: pixel (x, y) sits at y × an + x. f's result is cut to its low
    // byte.
    std::vector<uint8_t> px(size_t(an) * size_t(al));
    for (int y = 0; y < al; y++)
        for (int x = 0; x < an; x++)
            px[size_t(y) * size_t(an) + size_t(x)] = uint8_t(f(x, y));
    return gfxtest::make_record(an, al, {}, px);
}
uint8_t* solid(int an, int al, int colour) {
    return graphic(an, al, [=](int, int) { return colour; });
}

// The game error raised while running `f` (0 when none).
template <class F> int error_of(F f) {
    // Returns 0 when the program did not end. Otherwise it returns the first error number from 100
    // to 155 whose report appears, or -1 if none does. Matching the text up to " (" keeps an error
    // whose text begins another's from being taken for it.
    const zortest::Ended end = capture_end(f);
    if (!end.ended) return 0;
    for (int n = 100; n <= 155; n++)
        if (end.output.find(std::string("ZOR Execution error: ") + error_text(n) + " (") !=
            std::string::npos)
            return n;
    return -1;
}

// Every plane off, as start-up finds them, and again when the test ends: the plane records
// outlive a game when several tests run in one program.
struct PlanesOff {
    PlanesOff() { clear(); }
    ~PlanesOff() { clear(); }
    // The records are zeroed whole, which turns every plane off and sets its map and exterior
    // pointers to null.
    static void clear() {
        std::memset(im7, 0, sizeof im7);
        std::memset(iscroll, 0, sizeof iscroll);
    }
};

// An idle game with a 320 x 200 screen whose frame buffer is filled with `untouched`.
struct Scene : PlanesOff, mini_game::IdleGame {
    // PlanesOff is the first base, so the planes are off before IdleGame is built. Because bases
    // are destroyed in reverse, they are turned off again after the game is gone.
    Scene() {
        std::memset(copia, untouched, size_t(vga_an) * size_t(vga_al));
        // Planes 0 to 9, the ten that start_mode7 accepts; 10 is refused in the error tests.
        for (int n = 0; n < 10; n++)
            m7[n].color = outside_colour;
    }
    // A screen process as camera of plane n, at (x, y) looking along `angle`.
    int camera(int n, int32_t x, int32_t y, int32_t angle) {
        // A frozen type-1 block serves as the camera. The floor reads its _X, _Y, _Angle and
        // _Resolution, and m7[n].camera holds the block's address.
        const int c = add_process(1, status_frozen);
        mem[c + _X] = x, mem[c + _Y] = y, mem[c + _Angle] = angle;
        m7[n].camera = c;
        return c;
    }
    // A process of plane `n` standing at (x, y) with graphic `graph` of file 1.
    int sprite(int n, int32_t x, int32_t y, int graph, int z = 0) {
        const int p = add_process(2, status_frozen);
        // _Ctype 2 marks a mode 7 process, and bit n of _Cnumber ties it to plane n. A _Cnumber of
        // 0 ties it to every plane, as the stop tests show. Size 100 is full size.
        mem[p + _Ctype] = 2, mem[p + _Cnumber] = 1 << n;
        mem[p + _X] = x, mem[p + _Y] = y, mem[p + _Z] = z;
        mem[p + _File] = 1, mem[p + _Graph] = graph, mem[p + _Size] = 100;
        return p;
    }
    std::vector<uint8_t> frame() const { return {copia, copia + size_t(vga_an) * size_t(vga_al)}; }
    // Draws plane n into a frame buffer filled with `untouched`; returns the frame.
    std::vector<uint8_t> draw(int n) {
        // Refilled on every draw, so each frame shows only what this draw wrote.
        std::memset(copia, untouched, size_t(vga_an) * size_t(vga_al));
        pinta_m7(n);
        return frame();
    }
    // No bounds check: x and y must lie on the 320 × 200 screen.
    uint8_t at(int x, int y) const { return copia[y * vga_an + x]; }
};

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

TEST(Mode7Tables, QuarterTurnsAreExactAndTheCurveIsSymmetric) {
    // seno and coseno hold 4096 steps per turn in 8.24 fixed point, where 16777216 is 1.0. The
    // quarter turns must be exact, with index 4096 as a whole turn.
    Scene s;
    struct Case {
        int index, sin, cos;
    } exact[] = {{0, 0, 16777216},
                 {1024, 16777216, 0},
                 {2048, 0, -16777216},
                 {3072, -16777216, 0},
                 {4096, 0, 16777216}};
    for (const Case& c : exact) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(seno[c.index], c.sin);
        EXPECT_EQ(coseno[c.index], c.cos);
    }
    for (int i = 0; i <= 1024; i++) {
        SCOPED_TRACE(i);
        // sin(i / 4096 turn) with pi taken as 1131 / 360, in 8.24.
        EXPECT_NEAR(seno[i], 16777216.0 * std::sin(i * (1131.0 / 360.0) / 2048.0), 2.0);
        // The other three quarters mirror the first exactly, so only the first quarter's accuracy
        // needs checking.
        EXPECT_EQ(seno[2048 - i], seno[i]);
        EXPECT_EQ(seno[4096 - i], -seno[i]);
        EXPECT_EQ(coseno[1024 - i], seno[i]);
        EXPECT_EQ(coseno[3072 + i], seno[i]);
    }
}

// ---------------------------------------------------------------------------------------
// start_mode7 and stop_mode7
// ---------------------------------------------------------------------------------------

TEST(StartMode7, ErrorsInTheirOrder) {
    // Each case pairs a bad value with later bad ones, so the error raised shows which check comes
    // first. The order is: plane (131), region (108), empty region (146), file (109), graphic code
    // (110), unloaded file (111), and finally no usable graphic (132).
    struct Case {
        const char* name;
        std::vector<int32_t> args;  // number, file, graph, exterior, region, horizon
        int error;
    } cases[] = {
        {"plane 10, before a bad region", {10, 1, 1, 0, 99, 0}, 131},
        {"plane -1", {-1, 1, 1, 0, 0, 0}, 131},
        {"region 32, before a bad file", {0, 64, 1, 0, 32, 0}, 108},
        {"region -1", {0, 1, 1, 0, -1, 0}, 108},
        {"empty region, before a bad file", {0, 64, 1, 0, 5, 0}, 146},
        {"file 64, before bad graphics", {0, 64, -1, 0, 0, 0}, 109},
        {"graph 1000 of an FPG, before an unloaded file", {0, 2, 1000, 0, 0, 0}, 110},
        {"exterior -1", {0, 1, 1, -1, 0, 0}, 110},
        {"file 0 takes codes below 2000", {0, 0, 2000, 0, 0, 0}, 110},
        {"file not loaded, before missing graphics", {0, 2, 0, 0, 0, 0}, 111},
        {"neither graphic exists", {0, 1, 7, 8, 0, 0}, 132},
        {"no graphic given", {0, 1, 0, 0, 0, 0}, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(4, 4, 1));
        // Region 5 runs from x 10 to x 10, so it is empty.
        region[5] = {10, 10, 0, 50};
        EXPECT_EQ(error_of([&] {
                      call(start_mode7_,
                           {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]});
                  }),
                  c.error);
        // A refused start must leave every plane off.
        for (const _im7& p : im7)
            EXPECT_EQ(p.on, 0);
    }
}

TEST(StartMode7, TakesTheRegionTheGraphicsAndTheHorizon) {
    // The window is region 3: {30, 130, 40, 90} gives corner (30, 40) and size 100 × 50. An
    // exterior is kept only when both its sides are powers of two up to 8192. A refused one leaves
    // ext null and ext_an 0, while ext_al keeps the graphic's height. A missing or zero floor
    // graphic makes the exterior the floor, with no exterior left.
    struct Case {
        const char* name;
        int graph, exterior;
        int map_an, ext_an, ext_al;
        bool has_ext;
        bool floor_is_exterior;
    } cases[] = {
        {"floor and 16 x 8 exterior", 1, 2, 20, 16, 8, true, false},
        {"no exterior", 1, 0, 20, 0, 0, false, false},
        {"48 x 64 exterior is ignored", 1, 3, 20, 0, 64, false, false},
        {"8192 x 1 exterior", 1, 4, 20, 8192, 1, true, false},
        {"16384 x 1 exterior is ignored", 1, 5, 20, 0, 1, false, false},
        {"missing floor: the exterior is the floor", 9, 2, 16, 0, 0, false, true},
        {"no floor: the exterior is the floor", 0, 2, 16, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(20, 10, 1));
        gfxtest::register_graphic(1, 2, solid(16, 8, 2));
        gfxtest::register_graphic(1, 3, solid(48, 64, 3));
        gfxtest::register_graphic(1, 4, solid(8192, 1, 4));
        gfxtest::register_graphic(1, 5, solid(16384, 1, 5));
        region[3] = {30, 130, 40, 90};
        EXPECT_EQ(call(start_mode7_, {7, 1, c.graph, c.exterior, 3, 25}), 0);
        const _im7& p = im7[7];
        EXPECT_EQ(p.on, 1);
        EXPECT_EQ(m7[7].horizon, 25);
        EXPECT_EQ(p.x, 30);
        EXPECT_EQ(p.y, 40);
        EXPECT_EQ(p.an, 100);
        EXPECT_EQ(p.al, 50);
        EXPECT_EQ(p.map_an, c.map_an);
        ASSERT_NE(p.map, nullptr);
        EXPECT_EQ(p.map[0], c.floor_is_exterior ? 2 : 1);
        EXPECT_EQ(p.ext_an, c.ext_an);
        EXPECT_EQ(p.ext_al, c.ext_al);
        EXPECT_EQ(p.ext != nullptr, c.has_ext);
    }
}

// Plane 3 and plane 5 are on; which processes survive stopping or restarting planes.
TEST(StopMode7, RemovesTheProcessesThatLivedOnlyInStoppedPlanes) {
    struct Proc {
        const char* name;
        int ctype, cnumber;
    };
    // A _Cnumber of 0 means every mode 7 plane, so that process goes only once no plane is left
    // on. The screen process is never removed here, whatever its plane bits. The scroll process is
    // freed in every case, even when the stopped plane was already off.
    const Proc procs[] = {
        {"plane 3 only", 2, 1 << 3},
        {"planes 3 and 5", 2, 1 << 3 | 1 << 5},
        {"any mode 7 plane", 2, 0},
        {"screen process", 0, 1 << 3},
        {"scroll process, no scroll on", 1, 0},
    };
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> calls;  // {code, args...}
        std::vector<bool> stays;                  // by procs
        std::vector<int> on;                      // im7[3].on, im7[5].on
    } cases[] = {
        {"stop plane 3", {{stop_mode7_, 3}}, {false, true, true, true, false}, {0, 1}},
        {"stop 3 and 5",
         {{stop_mode7_, 3}, {stop_mode7_, 5}},
         {false, false, false, true, false},
         {0, 0}},
        {"stop a plane that is off", {{stop_mode7_, 8}}, {true, true, true, true, false}, {1, 1}},
        {"restart plane 3",
         {{start_mode7_, 3, 1, 1, 0, 0, 0}},
         {false, true, true, true, false},
         {1, 1}},
        {"restart 5 after stopping 3",
         {{stop_mode7_, 3}, {start_mode7_, 5, 1, 1, 0, 0, 0}},
         {false, false, false, true, false},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(8, 8, 1));
        // Planes 3 and 5 run before any of the processes exist.
        ASSERT_EQ(call(start_mode7_, {3, 1, 1, 0, 0, 0}), 0);
        ASSERT_EQ(call(start_mode7_, {5, 1, 1, 0, 0, 0}), 0);
        std::vector<int> blocks;
        for (const Proc& p : procs) {
            // Sleeping type-1 blocks that differ only in _Ctype and _Cnumber.
            const int b = add_process(1, status_sleeping);
            mem[b + _Ctype] = p.ctype, mem[b + _Cnumber] = p.cnumber;
            blocks.push_back(b);
        }
        for (const auto& k : c.calls) {
            const int32_t result = k[0] == stop_mode7_
                                       ? call(k[0], {k[1]})
                                       : call(k[0], {k[1], k[2], k[3], k[4], k[5], k[6]});
            // stop_mode7 answers with its plane number and start_mode7 with 0. Restarting a plane
            // that is on frees the process living only in it, as a stop does.
            EXPECT_EQ(result, k[0] == stop_mode7_ ? k[1] : 0);
        }
        for (size_t i = 0; i < blocks.size(); i++) {
            SCOPED_TRACE(procs[i].name);
            EXPECT_EQ(mem[blocks[i] + _Status] != status_free, c.stays[i]);
        }
        EXPECT_EQ(im7[3].on, c.on[0]);
        EXPECT_EQ(im7[5].on, c.on[1]);
        // A stopped plane drops its map pointer.
        if (!im7[3].on) { EXPECT_EQ(im7[3].map, nullptr); }
    }
}

TEST(StopMode7, PlaneNumberOutOfRange) {
    // -1, 10 and INT_MIN all raise error 131.
    for (int32_t n : {-1, 10, INT_MIN}) {
        SCOPED_TRACE(n);
        Scene s;
        EXPECT_EQ(error_of([&] { call(stop_mode7_, {n}); }), 131);
    }
}

// Unloading the graphics file a plane draws from stops the plane as stop_mode7 does.
TEST(StopMode7, UnloadingTheFloorsFileStopsThePlaneAndItsProcesses) {
    Scene s;
    // File 1 as the loader leaves it: the image and the graphic table, both allocated.
    constexpr int record_len = 64 + 8 * 8;
    uint8_t* image = static_cast<uint8_t*>(std::calloc(1, 64 + record_len));
    uint8_t* record = image + 64;
    const int32_t words[3] = {8, 8, 0};
    std::memcpy(record + 52, words, sizeof words);
    g[1].fpg = image;
    g_len[1] = 64 + record_len;
    // A table of fpg_graphics pointers in which code 1 points at the record built above.
    g[1].grf = static_cast<uint8_t**>(std::calloc(fpg_graphics, sizeof(uint8_t*)));
    g[1].grf[1] = record;
    gfxtest::register_graphic(2, 1, solid(8, 8, 1));

    // Plane 2 draws from file 1 and plane 4 from file 2.
    ASSERT_EQ(call(start_mode7_, {2, 1, 1, 0, 0, 0}), 0);
    ASSERT_EQ(call(start_mode7_, {4, 2, 1, 0, 0, 0}), 0);
    const int only2 = add_process(1, status_sleeping), both = add_process(1, status_sleeping);
    mem[only2 + _Ctype] = 2, mem[only2 + _Cnumber] = 1 << 2;
    mem[both + _Ctype] = 2, mem[both + _Cnumber] = 1 << 2 | 1 << 4;

    // Unloading file 1 stops plane 2 only. The process tied to both planes lives on because plane
    // 4 is still on.
    call(unload_fpg_, {1});
    EXPECT_EQ(im7[2].on, 0);
    EXPECT_EQ(im7[2].map, nullptr);
    EXPECT_EQ(im7[4].on, 1);  // draws from file 2
    EXPECT_EQ(mem[only2 + _Status], status_free);
    EXPECT_EQ(mem[both + _Status], status_sleeping);
}

// ---------------------------------------------------------------------------------------
// The floor
// ---------------------------------------------------------------------------------------

// Rows of the whole-screen window that the floor writes, for the height and the horizon.
TEST(Mode7Floor, HeightAndHorizonChooseTheRows) {
    // With height above 0, a row r is written only when horizon - r - 1 < 0, so horizon 10 gives
    // rows 10 to 199. With height below 0, a row needs horizon - r - 1 > 0, so rows 0 to 8. Row
    // horizon - 1 is never written.
    struct Case {
        const char* name;
        int32_t height, horizon;
        int first, last;  // rows written, inclusive; first > last: none
    } cases[] = {
        {"floor below horizon 10", 32, 10, 10, 199},
        {"ceiling above horizon 10", -32, 10, 0, 8},
        {"height 0 draws nothing", 0, 10, 1, 0},
        {"horizon above the window", 32, -5, 0, 199},
        {"horizon below the window", 32, 250, 1, 0},
        {"ceiling, horizon below the window", -32, 250, 0, 199},
        {"ceiling, horizon at the top", -32, 0, 1, 0},
        {"extreme height and horizon", INT_MAX, INT_MIN, 0, 199},
        {"most negative height", INT_MIN, INT_MAX, 0, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // A pattern with no pixel equal to untouched, so every written pixel counts as changed.
        gfxtest::register_graphic(1, 1,
                                  graphic(64, 64, [](int x, int y) { return 1 + (x ^ y) % 9; }));
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, c.horizon}), 0);
        m7[0].height = c.height;
        s.camera(0, 32, 32, 45000);
        s.draw(0);
        for (int y = 0; y < 200; y++) {
            const bool written = y >= c.first && y <= c.last;
            int changed = 0;
            for (int x = 0; x < 320; x++)
                changed += s.at(x, y) != untouched;
            // A row passes only if all 320 of its pixels were written, or none were.
            EXPECT_EQ(changed, written ? 320 : 0) << "row " << y;
        }
    }
}

// From the middle of a 256 x 256 map with the eye on the camera (distance 0), height 32,
// focus 256, the whole screen as window and the horizon at row 100. On the bottom row
// (199) the floor lies 524288 / 100 = 5242 sixteenths-of-a-pixel per column apart, and
// 256 x 5242 / 65536 = 20.5 pixels ahead of the eye.
TEST(Mode7Floor, LooksAlongTheCamerasAngle) {
    enum Map { by_x, by_y };  // pixel = 1 + x / 16 or 1 + y / 16
    struct Run {
        int from, to, value;  // columns from..to - 1
    };
    // The east case works out as 128 + 20.5 = 148.5, and 148 / 16 = 9 gives colour 10. The north
    // and west cases go the other way: 128 - 20.5 = 107.5, and 107 / 16 = 6 gives 7. In "west:
    // south on the left" the split between 9 and 8 lands at column 161.
    struct Case {
        const char* name;
        int32_t angle;
        Map map;
        int row;
        std::vector<Run> runs;
    } cases[] = {
        {"east: the bottom row is 20 pixels ahead", 0, by_x, 199, {{0, 320, 10}}},
        {"east: north on the left", 0, by_y, 199, {{0, 160, 8}, {160, 320, 9}}},
        {"north: 21 pixels up the map", 90000, by_y, 199, {{0, 320, 7}}},
        {"north: west on the left", 90000, by_x, 199, {{0, 160, 8}, {160, 320, 9}}},
        {"west: 21 pixels back along x", 180000, by_x, 199, {{0, 320, 7}}},
        {"west: south on the left", 180000, by_y, 199, {{0, 161, 9}, {161, 320, 8}}},
        {"the horizon row lies beyond the map", 0, by_x, 100, {{0, 320, outside_colour}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, graphic(256, 256, [&](int x, int y) {
                                      return 1 + (c.map == by_x ? x : y) / 16;
                                  }));
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 100}), 0);
        m7[0].distance = 0;
        s.camera(0, 128, 128, c.angle);
        s.draw(0);
        for (const Run& r : c.runs)
            for (int x = r.from; x < r.to; x++)
                ASSERT_EQ(s.at(x, c.row), r.value) << "column " << x;
        // Row 99 is horizon - 1, which the floor never writes. Row 100 lies so far off that it
        // samples beyond the map.
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(s.at(x, 99), untouched);
    }
}

// The camera's angle is brought into 0..360000 in its local; a whole turn stays 360000
// (table index 4096) and shows what angle 0 shows.
TEST(Mode7Floor, CameraAngleIsNormalisedInPlace) {
    struct Case {
        int32_t angle, stored, same_as;
    } cases[] = {
        {360000, 360000, 0},     {720000, 360000, 0},       {360001, 1, 1},
        {-1, 359999, 359999},    {-360000, 0, 0},           {-720001, 359999, 359999},
        {INT_MAX, 83647, 83647}, {INT_MIN, 276352, 276352}, {90000, 90000, 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Scene s;
        gfxtest::register_graphic(1, 1,
                                  graphic(64, 64, [](int x, int y) { return 1 + x * 3 + y; }));
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 60}), 0);
        const int cam = s.camera(0, 20, 30, c.angle);
        const std::vector<uint8_t> seen = s.draw(0);
        EXPECT_EQ(mem[cam + _Angle], c.stored);
        // The stored value, drawn again, must give the same frame as the raw one did.
        mem[cam + _Angle] = c.same_as;
        EXPECT_EQ(seen, s.draw(0));
    }
}

// The eye stands `distance` pixels behind the camera process; with `_Resolution` the
// process's position is in fractions of a pixel.
TEST(Mode7Floor, EyeBehindTheCameraAndResolution) {
    struct View {
        int32_t x, y, angle, distance, resolution;
    };
    struct Case {
        const char* name;
        View view, same_as;
    } cases[] = {
        {"east, 64 behind", {200, 128, 0, 64, 0}, {136, 128, 0, 0, 0}},
        {"north, 64 behind", {128, 100, 90000, 64, 0}, {128, 164, 90000, 0, 0}},
        {"west, 64 behind", {100, 128, 180000, 64, 0}, {164, 128, 180000, 0, 0}},
        {"negative distance stands ahead", {100, 128, 0, -30, 0}, {130, 128, 0, 0, 0}},
        {"resolution 10", {1280, 1300, 30000, 0, 10}, {128, 130, 30000, 0, 0}},
        {"resolution 0 and below ignored", {128, 130, 30000, 0, -4}, {128, 130, 30000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(
            1, 1, graphic(256, 256, [](int x, int y) { return 1 + (x / 4 * 7 + y / 4) % 60; }));
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 50}), 0);
        const int cam = s.camera(0, 0, 0, 0);
        auto look = [&](const View& v) {
            mem[cam + _X] = v.x, mem[cam + _Y] = v.y, mem[cam + _Angle] = v.angle;
            mem[cam + _Resolution] = v.resolution;
            m7[0].distance = v.distance;
            return s.draw(0);
        };
        // Both views are drawn with the same camera block, and the second look overwrites
        // everything the first set. For the east case, a camera at x 200 with distance 64 puts the
        // eye at 136. With resolution 10, 1280 / 10 gives 128.
        const std::vector<uint8_t> a = look(c.view), b = look(c.same_as);
        EXPECT_EQ(a, b);
        // The frames must not both be empty, or the match would prove nothing.
        EXPECT_NE(std::count(a.begin(), a.end(), untouched), 320 * 200);
    }
}

// Nothing is drawn without a started plane or a valid camera.
TEST(Mode7Floor, NothingWithoutPlaneOrCamera) {
    struct Case {
        const char* name;
        int camera;  // 0: none, 1: valid, 2: freed block, 3: killed, 4: not a block, 5: root
        bool started;
        bool drawn;
    } cases[] = {
        {"valid", 1, true, true},         {"plane off", 1, false, false},
        {"no camera", 0, true, false},    {"freed camera", 2, true, false},
        {"killed camera", 3, true, true}, {"global area", 4, true, false},
        {"root block", 5, true, false},
    };
    // A killed camera still serves. A plane that is off, no camera, a freed block, the root block
    // or a global word draw nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(16, 16, 3));
        if (c.started) { ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 0}), 0); }
        const int cam = s.camera(0, 8, 8, 0);
        mem[300] = 300;  // a global word holding its own address
        switch (c.camera) {
        case 0: m7[0].camera = 0; break;
        case 2: mem[cam + _Status] = status_free; break;
        case 3: mem[cam + _Status] = status_killed; break;
        case 4: m7[0].camera = 300; break;
        // id_init is the root block that start() leaves.
        case 5: m7[0].camera = id_init; break;
        default: break;
        }
        const std::vector<uint8_t> f = s.draw(0);
        EXPECT_EQ(std::count(f.begin(), f.end(), untouched) != 320 * 200, c.drawn);
    }
}

// Outside the map: the exterior repeated when both its sides are powers of two up to 8192,
// otherwise the plane's colour.
TEST(Mode7Floor, ExteriorOrColourOutsideTheMap) {
    struct Case {
        const char* name;
        int ext_an, ext_al;
        bool exterior_shown;
    } cases[] = {
        {"16 x 16", 16, 16, true},  {"1 x 1", 1, 1, true},      {"4 x 32", 4, 32, true},
        {"48 x 64", 48, 64, false}, {"64 x 48", 64, 48, false}, {"16384 x 2", 16384, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(8, 8, 1));
        gfxtest::register_graphic(
            1, 2, graphic(c.ext_an, c.ext_al, [](int x, int y) { return 100 + (x + 2 * y) % 50; }));
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 2, 0, 20}), 0);
        s.camera(0, -5000, -5000, 45000);  // every sample far outside the 8 x 8 map
        s.draw(0);
        int colour = 0, exterior = 0;
        // With horizon 20, rows 20 to 199 are floor: 180 rows of 320, all from one source.
        // Exterior colours 100..149 never collide with the map's 1 or with 77.
        for (int y = 20; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                colour += s.at(x, y) == outside_colour;
                exterior += s.at(x, y) >= 100 && s.at(x, y) < 150;
            }
        EXPECT_EQ(exterior, c.exterior_shown ? 180 * 320 : 0);
        EXPECT_EQ(colour, c.exterior_shown ? 0 : 180 * 320);
    }
}

// Outside the map without an exterior every pixel takes the low byte of `color`, 0 too.
TEST(Mode7Floor, ColourIsTheLowByteAndIsWrittenEvenIfZero) {
    for (int32_t colour : {0, 0x12345678, -1}) {
        SCOPED_TRACE(colour);
        Scene s;
        gfxtest::register_graphic(1, 1, solid(4, 4, 1));
        // Graph 1 is a 4 × 4 map, so the camera at (1000, 1000) leaves every sample outside it.
        ASSERT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 0}), 0);
        m7[0].color = colour;
        s.camera(0, 1000, 1000, 0);
        s.draw(0);
        for (int y = 0; y < 200; y += 37)
            for (int x = 0; x < 320; x += 13)
                ASSERT_EQ(s.at(x, y), uint8_t(colour));
    }
}

// ---------------------------------------------------------------------------------------
// The floor against a plain renderer
// ---------------------------------------------------------------------------------------

using int128 = __int128;
constexpr int64_t far = int64_t(1) << 40;  // positions beyond 2^24 pixels are clamped there
// Works in 128 bits, so products of clamped 40-bit values cannot overflow before being clamped.
int64_t clamp_far(int128 v) { return v < -far ? -far : v > far ? far : int64_t(v); }

// Every window pixel on its own: its row's start and step, its map position, then the map,
// the exterior or the colour; pixels outside the frame buffer are skipped.
void reference_floor(std::vector<uint8_t>& fb, int n, int64_t cx, int64_t cy, int64_t cz,
                     int angle) {
    const _im7& p = im7[n];
    // A zero height gives no rows.
    if (cy == 0) return;
    // F is the focus scaled to the window width, in 16.16. A 320-wide window with focus 256 gives
    // 256 × 65536.
    const int64_t F = clamp_far(int128(int64_t(p.an) * m7[n].focus / 320) * 65536);
    // Half the window width in 16.16, used to move each row's start to the window's left edge.
    const int64_t half16 = int64_t(p.an / 2) * 65536;
    cx = clamp_far(cx), cz = clamp_far(cz);
    for (int r = 0; r < p.al; r++) {
        const int64_t sy = int64_t(p.y) + r;
        // d is negative below the horizon row and positive above it. Floor rows (cy > 0) need d <
        // 0, ceiling rows (cy < 0) need d > 0, and d = 0 is never drawn. Rows off the frame buffer
        // are skipped but still count in r.
        const int64_t d = int64_t(m7[n].horizon) - r - 1;
        if (sy < 0 || sy >= vga_al || (cy > 0 && d >= 0) || (cy < 0 && d <= 0)) continue;
        // The row's depth. cy 524288 (height 32 × 16384) on a row with d = -100 gives 5242.
        const int64_t dist = -cy / d;
        // s and c are the per-column steps across the map: sine and cosine of the angle, scaled by
        // depth. The 8.24 products are shifted back by 24 bits.
        const int64_t s = clamp_far((int128(seno[angle]) * dist) >> 24);
        const int64_t c = clamp_far((int128(coseno[angle]) * dist) >> 24);
        // u is the map x of the row's first column in 16.16: the eye, plus F ahead along the
        // angle, minus half a window sideways.
        const int64_t u =
            cx + clamp_far((int128(F) * c) >> 16) + clamp_far((int128(s) * -half16) >> 16);
        // v is built the same way on the other axis and then negated as a whole.
        const int64_t v =
            -(cz + clamp_far((int128(F) * s) >> 16) - clamp_far((int128(c) * -half16) >> 16));
        for (int i = 0; i < p.an; i++) {
            const int64_t sx = int64_t(p.x) + i;
            if (sx < 0 || sx >= vga_an) continue;
            // Each column adds one step to the row start. The 16-bit shift rounds toward minus
            // infinity, so a position just left of the map gives -1, not 0.
            const int64_t px = int64_t((int128(u) + int128(i) * s) >> 16);
            const int64_t py = int64_t((int128(v) + int128(i) * c) >> 16);
            uint8_t pixel;
            // Off the map, the exterior is tiled by masking, which needs the power-of-two sides
            // that start_mode7 insists on; negative positions wrap too. Without an exterior, only
            // the low byte of color is drawn.
            if (px >= 0 && px < p.map_an && py >= 0 && py < p.map_al)
                pixel = p.map[py * p.map_an + px];
            else if (p.ext)
                pixel = p.ext[(py & (p.ext_al - 1)) * p.ext_an + (px & (p.ext_an - 1))];
            else
                pixel = uint8_t(m7[n].color);
            fb[size_t(sy * vga_an + sx)] = pixel;
        }
    }
}

TEST(Mode7Floor, MatchesThePlainRendererOverRandomPlanes) {
    Scene s;
    // A fixed seed, so a failing case repeats on every run.
    std::mt19937 rng(7);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    std::vector<uint8_t> fb(320 * 200), ext_px, map_px;
    const int32_t extremes[] = {INT_MIN, INT_MIN + 1, -65536, 0, 65535, INT_MAX};
    for (int k = 0; k < 300; k++) {
        SCOPED_TRACE(k);
        _im7& p = im7[1];
        // The record is reset each round so that an exterior from an earlier round does not carry
        // over.
        p = {};
        p.on = 1;
        // Windows partly off the screen too, as a region of a larger mode can be.
        p.x = int(pick(-60, 300)), p.y = int(pick(-60, 180));
        p.an = int(pick(1, 400)), p.al = int(pick(1, 260));
        p.map_an = int(pick(1, 300)), p.map_al = int(pick(1, 300));
        map_px.resize(size_t(p.map_an) * size_t(p.map_al));
        for (uint8_t& b : map_px)
            b = uint8_t(pick(0, 99));
        p.map = map_px.data();
        // Two rounds in three get an exterior, with sides that are powers of two from 1 to 128.
        if (pick(0, 2)) {
            p.ext_an = 1 << pick(0, 7), p.ext_al = 1 << pick(0, 7);
            ext_px.resize(size_t(p.ext_an) * size_t(p.ext_al));
            for (uint8_t& b : ext_px)
                b = uint8_t(pick(100, 199));
            p.ext = ext_px.data();
        }
        m7[1].horizon = int32_t(pick(-100, 300));
        m7[1].focus = int32_t(pick(-600, 1200));
        m7[1].color = int32_t(pick(200, 230));
        // Positions are in 16.16 (pixels × 65536). The height is a whole number of pixels × 16384,
        // matching the 524288 = 32 × 16384 of the worked row.
        int64_t cx = pick(-400 * 65536, 700 * 65536), cz = -pick(-400 * 65536, 700 * 65536);
        int64_t cy = pick(-400, 400) * 16384;
        // 4096 is included, since a whole turn is a valid index.
        const int angle = int(pick(0, 4096));
        if (k % 10 == 9) {  // hostile records
            m7[1].horizon = extremes[pick(0, 5)];
            m7[1].focus = extremes[pick(0, 5)];
            cx = int64_t(extremes[pick(0, 5)]) * 65536;
            cz = int64_t(extremes[pick(0, 5)]) * 65536;
            cy = int64_t(extremes[pick(0, 5)]) * 16384;
        }
        // A random background, so any pixel the floor should not write keeps a value the reference
        // also keeps.
        for (uint8_t& b : fb)
            b = uint8_t(pick(0, 255));
        std::vector<uint8_t> want = fb;
        std::memcpy(copia, fb.data(), fb.size());
        // The floor alone, given the eye directly rather than through a camera. Both renderers
        // must leave identical buffers.
        pinta_modo7(1, cx, cy, cz, angle);
        reference_floor(want, 1, cx, cy, cz, angle);
        ASSERT_EQ(std::memcmp(copia, want.data(), want.size()), 0)
            << "window " << p.x << "," << p.y << " " << p.an << "x" << p.al << " map " << p.map_an
            << "x" << p.map_al << " ext " << p.ext_an << "x" << p.ext_al << " horizon "
            << m7[1].horizon << " focus " << m7[1].focus << " eye " << cx << "," << cy << "," << cz
            << " angle " << angle;
    }
}

// Hostile values everywhere a game can write: the frame buffer outside the window is never
// touched, and the sanitizer build sees no access outside any buffer.
TEST(Mode7Floor, HostileRecordsStayInsideTheWindow) {
    // Besides the extremes, 31, 32 and 44800 sit on the sprite depth limits seen in the sprite
    // tests.
    const int32_t values[] = {INT_MIN, -1000000, -1, 0, 1, 31, 32, 44800, 1000000, INT_MAX};
    Scene s;
    gfxtest::register_graphic(1, 1, graphic(50, 30, [](int x, int y) { return 1 + (x + y) % 9; }));
    gfxtest::register_graphic(1, 2, solid(8, 8, 20));
    gfxtest::register_graphic(1, 3, graphic(10, 12, [](int x, int) { return 30 + x; }));
    // The window is x 40..279 and y 30..169 of the 320 × 200 screen.
    region[4] = {40, 280, 30, 170};
    // Plane 6 with floor graphic 1, exterior 2 (8 × 8), region 4 and horizon 0.
    ASSERT_EQ(call(start_mode7_, {6, 1, 1, 2, 4, 0}), 0);
    const int cam = s.camera(6, 0, 0, 0);
    std::vector<int> sprites;
    for (int k = 0; k < 6; k++)
        sprites.push_back(s.sprite(6, 10 * k, 5 * k, 3));
    const int32_t views = s.sym("buf");
    mem[views] = 4;
    // A four-entry view table in the game's "buf" symbol, alternating graphic 3 and its mirror
    // (-3).
    for (int k = 1; k <= 4; k++)
        mem[views + k] = k % 2 ? 3 : -3;
    std::mt19937 rng(11);
    auto any = [&] { return values[std::uniform_int_distribution<int>(0, 9)(rng)]; };
    for (int k = 0; k < 400; k++) {
        SCOPED_TRACE(k);
        m7[6].height = any(), m7[6].distance = any(), m7[6].horizon = any();
        m7[6].focus = any(), m7[6].color = any();
        mem[cam + _X] = any(), mem[cam + _Y] = any(), mem[cam + _Angle] = any();
        mem[cam + _Resolution] = k % 3 ? 0 : any();
        for (int p : sprites) {
            mem[p + _X] = mem[cam + _X] / 2 + any() / 1000, mem[p + _Y] = any() / 100000;
            mem[p + _Height] = any(), mem[p + _Size] = any(), mem[p + _Angle] = any();
            mem[p + _Resolution] = k % 4 ? 0 : any();
            // Sprites switch between the valid table, a table at imem_max - 2 whose entries would
            // lie past memory, and no table.
            mem[p + _XGraph] = k % 5 == 0 ? views : k % 7 == 0 ? imem_max - 2 : 0;
            mem[p + _Graph] = 3, mem[p + _Flags] = any();
        }
        s.draw(6);
        // Every pixel outside the window must still hold the fill after each draw.
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (x < 40 || x >= 280 || y < 30 || y >= 170) { ASSERT_EQ(s.at(x, y), untouched); }
    }
}

// A region kept from a larger screen mode (or written by a plug-in) reaches past the frame
// buffer on every side: the floor and the sprites fill the screen and write nothing else.
TEST(Mode7Floor, WindowLargerThanTheScreen) {
    Scene s;
    gfxtest::register_graphic(1, 1, graphic(64, 64, [](int x, int y) { return 1 + (x + y) % 9; }));
    gfxtest::register_graphic(1, 3, solid(300, 300, 40));
    // Region 7 spans x -100 to 1000 and y -50 to 600, far past the 320 × 200 screen.
    region[7] = {-100, 1000, -50, 600};
    // Horizon on window row 140, screen row 90.
    ASSERT_EQ(call(start_mode7_, {2, 1, 1, 0, 7, 140}), 0);
    s.camera(2, 32, 32, 0);
    // Graphic 3 is 300 × 300, and at size 1000 it stands tall enough to rise above the horizon.
    for (int k = 0; k < 4; k++)
        mem[s.sprite(2, 40 + 10 * k, 32 + k, 3) + _Size] = 1000;
    s.draw(2);
    int floor_rows = 0, sprite_above = 0;
    for (int y = 0; y < 200; y++) {
        int written = 0;
        for (int x = 0; x < 320; x++) {
            written += s.at(x, y) != untouched;
            sprite_above += y < 90 && s.at(x, y) == 40;
        }
        // Rows 90 to 199, 110 rows, must be filled edge to edge.
        floor_rows += y >= 90 && written == 320;
    }
    EXPECT_EQ(floor_rows, 110);
    EXPECT_GT(sprite_above, 0);
}

// ---------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------

// The eye at (100, 100) looks east from height 32 (focus 256, whole screen, horizon 100);
// factor = 256 x 320 x 16 / 320 = 4096. Graphic 3 is 10 x 10 of colour 40.
struct SpriteScene : Scene {
    SpriteScene() {
        gfxtest::register_graphic(1, 1, solid(256, 256, 1));
        gfxtest::register_graphic(1, 3, solid(10, 10, 40));
        EXPECT_EQ(call(start_mode7_, {0, 1, 1, 0, 0, 100}), 0);
        m7[0].distance = 0;
        camera(0, 100, 100, 0);
    }
    int count(uint8_t colour) {
        int n = 0;
        for (int i = 0; i < vga_an * vga_al; i++)
            n += copia[i] == colour;
        return n;
    }
};

// 100 pixels ahead: depth 1600 sixteenths; base row 100 + (32 + 49) / 4 = 120; top
// 100 + (1032 + 1609) / 4 = 760; size 100 x 640 / 1000 = 64 %: 6 x 6 pixels standing on
// (160, 120) with the graphic's bottom middle (5, 9) there.
TEST(Mode7Sprites, StandsOnTheFloorScaledByDepth) {
    SpriteScene s;
    const int p = s.sprite(0, 200, 100, 3);
    s.draw(0);
    // 100 pixels ahead at 16 sixteenths each. Straight ahead, so there is no sideways offset.
    EXPECT_EQ(mem[p + _Dist1], 1600);
    EXPECT_EQ(mem[p + _Dist2], 0);
    EXPECT_EQ(mem[p + _Painted], 1);
    // 6 × 6 = 36 pixels of colour 40, spanning columns 157..162 and rows 115..120.
    EXPECT_EQ(s.count(40), 36);
    for (int y = 115; y <= 120; y++)
        for (int x = 157; x <= 162; x++)
            EXPECT_EQ(s.at(x, y), 40) << x << "," << y;
}

// 100 ahead and 10 to the north: seen 159 sixteenths to the left, 25 columns left of the
// middle.
TEST(Mode7Sprites, LateralOffsetMovesItAcrossTheScreen) {
    SpriteScene s;
    const int p = s.sprite(0, 200, 90, 3);
    s.draw(0);
    EXPECT_EQ(mem[p + _Dist1], 1599);
    EXPECT_EQ(mem[p + _Dist2], -159);
    EXPECT_EQ(s.at(135, 119), 40);
    // The middle column shows floor colour 1, since the sprite has moved left.
    EXPECT_EQ(s.at(160, 119), 1);
}

TEST(Mode7Sprites, TooNearBehindAndTooFar) {
    // In the depth 32 case, 1632 / 16 = 102 and 1600 / 16 = 100: two pixels ahead, 32 sixteenths.
    // 1631 gives 101.9375, or 31, too near, though Dist1 and _Painted are still written. A reading
    // of 0 marks a process never considered: beyond 2800 pixels in x plus y (1900 + 901 = 2801,
    // like 2901 - 100), at the eye, in another plane, sleeping, or not a mode 7 process.
    struct Case {
        const char* name;
        int32_t x, y, resolution, height;
        int status, ctype, cnumber;
        int dist1, painted;
        bool drawn;
    } cases[] = {
        {"ahead", 200, 100, 0, 0, status_frozen, 2, 1, 1600, 1, true},
        {"alive", 200, 100, 0, 0, status_alive, 2, 0, 1600, 1, true},
        {"depth 32 is drawn", 1632, 1600, 16, 31, status_frozen, 2, 1, 32, 1, true},
        {"depth 31 is too near", 1631, 1600, 16, 31, status_frozen, 2, 1, 31, 1, false},
        // cos(-pi) in single precision is a hair above -1: -31.99... truncates to -31.
        {"behind", 98, 100, 0, 0, status_frozen, 2, 1, -31, 1, false},
        {"44800 sixteenths away", 2900, 100, 0, 0, status_frozen, 2, 1, 44800, 1, false},
        {"44816 away: no candidate", 2901, 100, 0, 0, status_frozen, 2, 1, 0, 0, false},
        {"both axes count", 2000, 1001, 0, 0, status_frozen, 2, 1, 0, 0, false},
        {"at the eye", 100, 100, 0, 0, status_frozen, 2, 1, 0, 0, false},
        {"another plane", 200, 100, 0, 0, status_frozen, 2, 1 << 3, 0, 0, false},
        {"sleeping", 200, 100, 0, 0, status_sleeping, 2, 1, 0, 0, false},
        {"screen process", 200, 100, 0, 0, status_frozen, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteScene s;
        s.draw(0);
        const std::vector<uint8_t> floor_only = s.frame();
        const int p = s.sprite(0, c.x, c.y, 3);
        mem[p + _Resolution] = c.resolution, mem[p + _Height] = c.height;
        mem[p + _Status] = c.status, mem[p + _Ctype] = c.ctype, mem[p + _Cnumber] = c.cnumber;
        // Primed, so that a value of 0 afterwards shows the drawer reset them.
        mem[p + _Dist1] = 999, mem[p + _Painted] = 1;
        s.draw(0);
        EXPECT_EQ(mem[p + _Dist1], c.dist1);
        EXPECT_EQ(mem[p + _Painted], c.painted);
        // Compared with a frame drawn without the sprite, so any pixel it wrote counts.
        EXPECT_EQ(s.frame() != floor_only, c.drawn);
    }
}

// Farther first; at equal depth the larger _Z is drawn first (behind), then process order.
TEST(Mode7Sprites, DepthOrder) {
    struct Case {
        const char* name;
        int32_t x_a, z_a, x_b, z_b;
        uint8_t on_top;  // colour at the overlap: a is 40, b is 50
    } cases[] = {
        {"equal depth, a has the smaller z", 200, 10, 200, 20, 40},
        {"equal depth, b has the smaller z", 200, 20, 200, 10, 50},
        {"equal depth and z: b comes later", 200, 5, 200, 5, 50},
        {"a nearer, whatever z", 200, -100, 300, 100, 40},
        {"b nearer, whatever z", 300, 100, 200, -100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteScene s;
        // 40 × 40 graphics, so the two overlap at (160, 105).
        gfxtest::register_graphic(1, 4, solid(40, 40, 40));
        gfxtest::register_graphic(1, 5, solid(40, 40, 50));
        s.sprite(0, c.x_a, 100, 4, c.z_a);
        s.sprite(0, c.x_b, 100, 5, c.z_b);
        s.draw(0);
        EXPECT_EQ(s.at(160, 105), c.on_top);
    }
}

// A view table chooses the graphic by the process's angle relative to the eye's.
TEST(Mode7Sprites, ViewTableByRelativeAngle) {
    struct Case {
        const char* name;
        int32_t angle;
        int32_t graph;
        bool mirrored;
        uint8_t colour;
    } cases[] = {
        {"facing away", 0, 12, false, 12},
        {"facing left", 90000, 13, false, 13},
        {"facing the eye", 180000, 14, true, 14},
        {"facing right", 270000, 11, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteScene s;
        for (int k = 11; k <= 14; k++)
            gfxtest::register_graphic(1, k, solid(20, 20, k));
        const int32_t table = s.sym("buf");
        mem[table] = 4;
        // Entries 1 to 4 are graphics 11 to 14, the last negative and so mirrored. Relative angle
        // 0 picks entry 2, 90000 entry 3, 180000 entry 4 and 270000 entry 1.
        mem[table + 1] = 11, mem[table + 2] = 12, mem[table + 3] = 13, mem[table + 4] = -14;
        const int p = s.sprite(0, 200, 100, 3);
        // Flags start as 0x101 and come back as just the mirror bit (1) or 0. _Angle is left as it
        // was.
        mem[p + _XGraph] = table, mem[p + _Angle] = c.angle, mem[p + _Flags] = 0x101;
        s.draw(0);
        EXPECT_EQ(mem[p + _Graph], c.graph);
        EXPECT_EQ(mem[p + _Flags], c.mirrored ? 1 : 0);
        EXPECT_EQ(mem[p + _Angle], c.angle);
        EXPECT_EQ(s.at(160, 115), c.colour);
    }
}

TEST(Mode7Sprites, InvalidGraphicsAreSkipped) {
    struct Case {
        const char* name;
        int32_t file, graph, xgraph, count;
    } cases[] = {
        {"file 64", 64, 3, 0, 0},          {"file -1", -1, 3, 0, 0},
        {"graph 0", 1, 0, 0, 0},           {"graph 1000", 1, 1000, 0, 0},
        {"missing graph", 1, 9, 0, 0},     {"file not loaded", 7, 3, 0, 0},
        {"0 views", 1, 3, 1, 0},           {"257 views", 1, 3, 1, 257},
        {"table past memory", 1, 3, 2, 0}, {"most negative view", 1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteScene s;
        s.draw(0);
        const std::vector<uint8_t> floor_only = s.frame();
        const int p = s.sprite(0, 200, 100, c.graph);
        mem[p + _File] = c.file;
        const int32_t table = s.sym("buf");
        // The table's count and first entry. Counts 0 and 257 are refused, and count 1 leaves
        // INT_MIN as the only view.
        mem[table] = c.count, mem[table + 1] = INT_MIN;
        if (c.xgraph == 1) mem[p + _XGraph] = table;
        if (c.xgraph == 2) {
            // At imem_max - 1, a count of 4 would read entries past the end of memory.
            mem[p + _XGraph] = imem_max - 1;
            mem[imem_max - 1] = 4;
        }
        s.draw(0);
        EXPECT_EQ(s.frame(), floor_only);
        // _Painted stays 1 though nothing is drawn.
        EXPECT_EQ(mem[p + _Painted], 1);
    }
}

// The hook a plug-in may install runs between the floor and the sprites.
int hook_calls = 0;
uint8_t hook_saw = 0;
TEST(Mode7Sprites, HookRunsAfterTheFloorBeforeTheSprites) {
    SpriteScene s;
    s.sprite(0, 200, 100, 3);
    // Records what the floor left at (160, 119), the pixel the sprite covers later.
    post_process_m7 = [] {
        hook_calls++;
        hook_saw = copia[119 * vga_an + 160];
    };
    s.draw(0);
    // The hook is global, so it is cleared before later tests draw.
    post_process_m7 = nullptr;
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(hook_saw, 1);  // the floor, not yet the sprite
    EXPECT_EQ(s.at(160, 119), 40);
}

// ---------------------------------------------------------------------------------------
// Through a game
// ---------------------------------------------------------------------------------------

// A game starts plane 0 over the lower half of the screen and follows its main process;
// the frame cycle draws the floor and a process standing on it.
TEST(Mode7Game, StartedByTheGameAndDrawnEachFrame) {
    // Declared before g, so the planes are off before the game is made and again after it is
    // destroyed.
    PlanesOff off;
    // The game defines region 1 as the lower half (x 0, y 100, 320 × 100). It starts plane 0 there
    // with graph 1 of file 1, no exterior and horizon 0, and makes its own process the camera, as
    // the check of m7[0].camera below confirms.
    zortest::Game g(R"(
main:
    call define_region 1, 0, 100, 320, 100
    lasp
    call start_mode7 0, 1, 1, 0, 1, 0
    lasp
    lcar m7.camera
    lcid
    lasi
    lasp
loop:
    lfrm 0
    ljmp loop
)");
    gfxtest::register_graphic(
        1, 1, graphic(1024, 1024, [](int x, int y) { return 1 + (x / 8 + y / 8) % 2; }));
    gfxtest::register_graphic(1, 3, solid(10, 10, 40));
    // The main process stands in the middle of the map facing 90000, up the map.
    mem[id_start + _X] = 512, mem[id_start + _Y] = 512, mem[id_start + _Angle] = 90000;
    const int p = add_process(1, status_frozen);  // 238 pixels ahead of the eye
    // p is 512 - 338 = 174 pixels north of the camera. The 238 above counts from the eye, 64
    // further back.
    mem[p + _Ctype] = 2, mem[p + _X] = 512, mem[p + _Y] = 338;
    mem[p + _File] = 1, mem[p + _Graph] = 3, mem[p + _Size] = 100;
    g.frames(1);
    EXPECT_EQ(im7[0].on, 1);
    EXPECT_EQ(m7[0].camera, id_start);
    int floor = 0, sprite = 0, above = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const uint8_t c = copia[y * 320 + x];
            // Nothing is drawn above the region, so the screen stays 0 there.
            if (y < 100) above += c != 0;
            if (y >= 100) floor += c == 1 || c == 2, sprite += c == 40;
        }
    EXPECT_EQ(above, 0);
    // Horizon 0 makes all 100 lower rows floor, and most of their pixels must show the
    // checkerboard's 1 or 2 around the sprite.
    EXPECT_GT(floor, 320 * 90);
    EXPECT_GT(sprite, 0);
    EXPECT_EQ(mem[p + _Painted], 1);
}

}  // namespace
