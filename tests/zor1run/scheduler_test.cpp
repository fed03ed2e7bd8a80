// Processes: creation, clones, returns, frame percentages, priority order, family links
// after deaths, killed/sleeping/frozen states, timers and the frame rate.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "functions.h"
#include "gfx_fixture.h"
#include "harness.h"
#include "platform.h"
#include "scheduler.h"

using zortest::Game;

namespace {

// Appends a value to the global log: `what` pushes it.
std::string append(const std::string& what) {
    return "    lcar log\n    ld n\n    ladd\n    " + what +
           "\n    lasi\n    lasp\n    lcar n\n    lipt\n    lasp\n";
}

std::vector<int32_t> log_of(const Game& g) {
    std::vector<int32_t> out;
    for (int i = 0; i < g.global("n"); i++)
        out.push_back(g.global("log", i));
    return out;
}

// worker(tag, priority): logs its tag once per turn, forever.
const std::string worker = R"(
local tag
process worker
    ltyp worker.type
    lcbp 2
    lea tag
    lcpa
    lea _Priority
    lcpa
wloop:
)" + append("ldl tag") + R"(
    lfrm 2
    ljmp wloop
)";

const std::string log_globals = "global n\nglobal log[100]\n";

TEST(Scheduler, PriorityOrderWithinAndAcrossFrames) {
    Game g(log_globals + worker + R"(
main:
    lcar 1
    lcar 1
    lcal worker
    lasp
    lcar 2
    lcar 5
    lcal worker
    lasp
    lcar 3
    lcar 5
    lcal worker
    lasp
mloop:
)" + append("lcar 0") +
           R"(
    lfrm 0
    ljmp mloop
)");
    g.frames(1);
    // Created processes run at once inside their creator's turn.
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{1, 2, 3, 0}));
    g.frames(1);
    // Then by priority; equal priorities in block order (2 was created before 3).
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{1, 2, 3, 0, 2, 3, 1, 0}));
}

TEST(Scheduler, CallValueAndReturns) {
    // child_frame reaches FRAME: the call's value is its identifier. child_ret returns
    // without a value: the dead child's identifier. child_val returns 77.
    Game g(R"(
global r[3]
global ids[3]
process child_frame
    lfrm 0
    lret 0
process child_ret
    lcar ids+1
    lcid
    lasi
    lasp
    lret 0
process child_val
    lcar 77
    lrtf 0
main:
    lcar r
    lcal child_frame
    lasi
    lasp
    lcar r+1
    lcal child_ret
    lasi
    lasp
    lcar r+2
    lcal child_val
    lasi
    lasp
    lfrm 0
    lret 0
)");
    g.frames(1);
    EXPECT_EQ(g.global("r", 0), id_start + iloc_len);
    EXPECT_EQ(g.global("r", 1), g.global("ids", 1));
    EXPECT_EQ(g.global("r", 2), 77);
    // child_frame is alive; the two that returned are free at once.
    EXPECT_EQ(procesos, 2);
}

TEST(Scheduler, CloneRunsLaterInTheSameFrame) {
    Game g(log_globals + R"(
main:
    lclo parent
)" + append("lcar 9") +
           R"(
    lret 0
parent:
)" + append("lcar 1") +
           R"(
    lfrm 0
    lret 0
)");
    g.frames(1);
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{1, 9}));
    // The clone inherits the block of its creator, with its own identifier.
    EXPECT_EQ(procesos, 1);
}

TEST(Scheduler, CreatedChildIsNotRunAgainInTheSameFrame) {
    Game g(log_globals + worker + R"(
main:
    lcar 4
    lcar 100
    lcal worker
    lasp
    lfrm 0
    lret 0
)");
    g.frames(1);
    // The child has priority 100 but already had its turn inside main's.
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{4}));
}

TEST(Scheduler, FramePercentages) {
    struct Case {
        int percent;
        int frames;
        int turns;
    } cases[] = {
        {100, 4, 4},
        {50, 4, 8},
        {200, 4, 2},
        {300, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Game g("global turns\nmain:\n lcar turns\n lipt\n lasp\n lcar " +
               std::to_string(c.percent) + "\n lfrf 0\n ljmp main\n");
        g.frames(c.frames);
        EXPECT_EQ(g.global("turns"), c.turns);
    }
}

TEST(Scheduler, CalledChildWithFramePercentSettlesItself) {
    // A child that does FRAME(50) inside its creator's turn is not marked executed, so it
    // gets a second turn in the same frame from the scheduler.
    Game g(R"(
global turns
process half
hloop:
    lcar turns
    lipt
    lasp
    lcar 50
    lfrf 0
    ljmp hloop
main:
    lcal half
    lasp
    lfrm 0
    lret 0
)");
    g.frames(1);
    EXPECT_EQ(g.global("turns"), 2);
    g.frames(1);
    EXPECT_EQ(g.global("turns"), 4);
}

TEST(Scheduler, OrphansBecomeYoungestChildrenOfTheRoot) {
    // main creates A; A creates B then C and dies; B and C are adopted by the root.
    Game g(R"(
global a
global b
global c
process leaf
    lfrm 0
    ljmp leaf
process mid
    lcar b
    lcal leaf
    lasi
    lasp
    lcar c
    lcal leaf
    lasi
    lasp
    lret 0
main:
    lcar a
    lcal mid
    lasi
    lasp
    lfrm 0
    ljmp main2
main2:
    lfrm 0
    ljmp main2
)");
    g.frames(1);
    const int m = id_start, b = g.global("b"), c = g.global("c");
    EXPECT_EQ(mem[b + _Father], id_init);
    EXPECT_EQ(mem[c + _Father], id_init);
    // Root's children, youngest first: C, B, then main.
    EXPECT_EQ(mem[id_init + _Son], c);
    EXPECT_EQ(mem[c + _BigBro], b);
    EXPECT_EQ(mem[b + _SmallBro], c);
    EXPECT_EQ(mem[b + _BigBro], m);
    EXPECT_EQ(mem[m + _SmallBro], b);
    EXPECT_EQ(mem[m + _Son], 0);  // A was main's only child
}

TEST(Scheduler, StatesDecideWhoRuns) {
    // Workers set their own status on the first turn: 3 sleeping, 4 frozen, 1 killed.
    Game g(log_globals + R"(
local tag
process w
    lcbp 2
    lea tag
    lcpa
    lea _Status
    lcpa
wloop:
)" + append("ldl tag") +
           R"(
    lfrm 2
    ljmp wloop
main:
    lcar 1
    lcar 3
    lcal w
    lasp
    lcar 2
    lcar 4
    lcal w
    lasp
    lcar 3
    lcar 1
    lcal w
    lasp
    lcar 4
    lcar 2
    lcal w
    lasp
mloop:
    lfrm 0
    ljmp mloop
)");
    g.frames(1);
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(procesos, 5);
    g.frames(2);
    // Only the alive one runs; the killed one was removed at the next frame start.
    EXPECT_EQ(log_of(g), (std::vector<int32_t>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(procesos, 4);
}

TEST(Scheduler, LastProcessDyingEndsTheLoop) {
    Game g("global turns\nmain:\n lcar turns\n lipt\n lasp\n lfrm 0\n lret 0\n");
    EXPECT_EQ(g.run(100), 2);  // the frame in which it dies completes
    EXPECT_EQ(procesos, 0);
    EXPECT_EQ(g.global("turns"), 1);
}

TEST(Scheduler, FixedClockTimersAndFrameRate) {
    // With the fixed clock frame k starts at int(5.5 k): the timers advance by exactly
    // that and the measured rate settles at 18 frames per second.
    Game g("main:\n lfrm 0\n ljmp main\n");
    g.frames(1);
    EXPECT_EQ(mem[timer_addr], 5);
    g.frames(1);
    EXPECT_EQ(mem[timer_addr + 9], 11);
    g.frames(198);
    EXPECT_EQ(mem[timer_addr], 1100);
    EXPECT_EQ(mem[fps], 18);
}

TEST(Scheduler, SkippedFramesWhenAlwaysLate) {
    // A clock that jumps two frames ahead at every reading keeps the game late: with
    // max_saltos = 2, two frames in three are computed without drawing.
    Game g("main:\n lfrm 0\n ljmp main\n");
    fixed_clock = false;
    static uint32_t now;
    now = 0;
    ticks_source = [] { return now += 110; };
    max_saltos = 2;
    std::vector<int> skipped;
    for (int i = 0; i < 9; i++) {
        g.frames(1);
        skipped.push_back(saltar_volcado);
    }
    ticks_source = nullptr;
    EXPECT_EQ(skipped, (std::vector<int>{1, 1, 0, 1, 1, 0, 1, 1, 0}));
}

TEST(Scheduler, DepthOrderAndItsTies) {
    // Processes of one-pixel graphics (graph n has colour n) and the pointer (graph 4) all
    // on the screen's centre: the pixel left there is the one drawn last.
    struct Proc {
        int graph, z, status;
    };
    struct Case {
        const char* name;
        std::vector<Proc> procs;  // created in order: increasing addresses
        int mouse_z;
        int pixel;
    } cases[] = {
        {"the deepest first", {{1, 0, 2}, {2, 5, 2}}, 100, 1},
        {"equal depth: the lower address first", {{1, 0, 2}, {2, 0, 2}}, 100, 2},
        {"pointer in front by default", {{1, 0, 2}}, -512, 4},
        {"pointer and process at equal depth: pointer first", {{1, 0, 2}}, 0, 1},
        {"pointer behind", {{1, 0, 2}}, 1, 1},
        {"a frozen process is drawn", {{1, 0, 2}, {2, -1, 4}}, 100, 2},
        {"a sleeping process is not", {{1, 0, 2}, {2, -1, 3}}, 100, 1},
        {"depths at the extremes", {{1, INT_MAX, 2}, {2, INT_MIN + 1, 2}}, INT_MAX, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string src = ".template _X = 160\n.template _Y = 100\n"
                          "process spr\n lcbp 3\n lea _Graph\n lcpa\n lea _Z\n lcpa\n"
                          " lea _Priority\n lcpa\nsloop:\n lfrm 3\n ljmp sloop\nmain:\n";
        for (const Proc& p : c.procs)
            src += " lcar " + std::to_string(p.graph) + "\n lcar " + std::to_string(p.z) +
                   "\n lcar -1\n lcal spr\n lasp\n";
        src += "mloop:\n lfrm 0\n ljmp mloop\n";
        Game g(src);
        for (int n : {1, 2, 4})
            gfxtest::register_graphic(0, n, gfxtest::make_graphic({std::string(1, char('0' + n))}));
        mouse->graph = 4;
        mouse->z = c.mouse_z;
        g.frames(1);  // the processes take their places
        for (size_t i = 0; i < c.procs.size(); i++)
            mem[id_start + int(i + 1) * iloc_len + _Status] = c.procs[i].status;
        g.frames(1);
        EXPECT_EQ(copia[100 * vga_an + 160], c.pixel);
    }
}

// A pointer whose graphic cannot be found is not drawn, and the game goes on: the frame
// cycle looks the graphic up before drawing instead of reporting.
TEST(Scheduler, PointerWithoutAGraphicIsNotDrawn) {
    struct Case {
        const char* name;
        int file, graph;
        int pixel;  // at the pointer's position (mid-screen) after two frames
    } cases[] = {
        {"present: drawn", 0, 1, 7},
        {"file code 64", 64, 1, 0},
        {"file code -1", -1, 1, 0},
        {"graphic code 0", 0, 0, 0},
        {"graphic code 2000", 0, 2000, 0},
        {"file not loaded", 3, 1, 0},
        {"no graphic under the code", 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("main:\n lfrm 0\n ljmp main\n");
        gfxtest::register_graphic(0, 1, gfxtest::make_graphic({"7"}));
        mouse->file = c.file, mouse->graph = c.graph;  // the pointer starts mid-screen
        int run = 0;
        const zortest::Ended end = zortest::capture_end([&] { run = g.frames(2); });
        EXPECT_FALSE(end.ended);
        EXPECT_EQ(end.output, "");
        EXPECT_EQ(run, 2);
        EXPECT_EQ(copia[100 * vga_an + 160], c.pixel);
    }
}

TEST(Scheduler, ActivitySumsOfGameWordsWrap) {
    // The screen saver's activity sums add words that games write; large values wrap.
    struct Case {
        const char* name;
        const char* set;
        int* last;
    } cases[] = {
        {"joystick words",
         ".set joy_status = 1\n.set joy.button1 = 0x7FFFFFFF\n"
         ".set joy.down = 0x7FFFFFFF\n",
         &last_joy_check},
        {"mouse buttons", ".set mouse.left = 0x7FFFFFFF\n.set mouse.right = 0x7FFFFFFF\n",
         &last_mou_check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(std::string(c.set) + "main:\n lfrm 0\n ljmp main\n");
        mouse->x = mouse->y = 0;
        EXPECT_EQ(g.frames(2), 2);
        EXPECT_EQ(*c.last, -2);
    }
}

}  // namespace
