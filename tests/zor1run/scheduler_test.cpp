// Processes: creation, clones, returns, frame percentages, priority order, family links
// after deaths, killed/sleeping/frozen states, timers and the frame rate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "functions.h"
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

}  // namespace
