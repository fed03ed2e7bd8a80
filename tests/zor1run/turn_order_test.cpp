// The sorted turn and depth orders against the plain scans: random games where processes
// are created, cloned, killed, put to sleep, frozen and woken mid-frame, change their own
// and others' priorities and depths, take frame percentages and rerun, must run and draw
// in exactly the same sequence either way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "processes.h"
#include "scheduler.h"
#include "turn_order.h"

using zortest::Game;

namespace {

constexpr int log_len = 6000;

// Pushes rand(lo, hi).
std::string rnd(int lo, int hi) {
    return "    lcar " + std::to_string(lo) + "\n    lcar " + std::to_string(hi) +
           "\n    lfun rand\n";
}

// One case of the worker's switch on r: `body` runs when r == k.
std::string when(int k, const std::string& body) {
    const std::string next = "c" + std::to_string(k);
    return "    ldl r\n    lcar " + std::to_string(k) + "\n    ligu\n    ljpf " + next + "\n" +
           body + "    ljmp endsw\n" + next + ":\n";
}

// Pushes the address of word `field` of process t; skips to endsw when t is 0.
std::string of_t(const std::string& field) {
    return "    ld t\n    lcar 0\n    ldis\n    ljpf endsw\n    ld t\n    lcar " + field +
           "\n    ladd\n";
}

// A game whose workers do something random each turn (`kinds` bounds the choice: the
// cases past it do nothing but FRAME). Every turn logs the running process.
std::string random_game(int seed, int kinds) {
    const std::string log_turn = "    ld n\n    lcar " + std::to_string(log_len) +
                                 "\n    lmen\n    ljpf nolog\n"
                                 "    lcar log\n    ld n\n    ladd\n    lcid\n    lasi\n"
                                 "    lasp\n    lcar n\n    lipt\n    lasp\n";
    std::string src = "global n\nglobal log[" + std::to_string(log_len) +
                      "]\nglobal ids[64]\nglobal t\nglobal made\nlocal r\n"
                      "process worker\n    ltyp worker.type\n    lcbp 2\n"
                      "    lea _Priority\n    lcpa\n    lea _Z\n    lcpa\n"
                      "    lcar ids\n" +
                      rnd(0, 63) + "    ladd\n    lcid\n    lasi\n    lasp\n" + "wloop:\n" +
                      log_turn + "nolog:\n    lea r\n" + rnd(0, 19) +
                      "    lasi\n    lasp\n"
                      "    lcar t\n    lcar ids\n" +
                      rnd(0, 63) + "    ladd\n    lptr\n    lasi\n    lasp\n";
    const std::string room = "    ld made\n    lcar 150\n    lmen\n    ljpf endsw\n"
                             "    lcar made\n    lipt\n    lasp\n";
    const std::string cases[] = {
        // a new worker, run at once inside this turn
        room + rnd(-3, 3) + rnd(-3, 3) + "    lcal worker\n    lasp\n",
        // a clone that goes on from here later in the frame
        room + "    lclo endsw\n    ljmp endsw\n",
        // its own priority, another's priority
        "    lea _Priority\n" + rnd(-3, 3) + "    lasi\n    lasp\n",
        of_t("_Priority") + rnd(-3, 3) + "    lasi\n    lasp\n",
        // signals to one process, to its tree, and every worker woken
        "    ld t\n" + rnd(0, 3) + "    lfun signal\n    lasp\n",
        "    ld t\n" + rnd(101, 103) + "    lfun signal\n    lasp\n",
        "    lcar worker.type\n    lcar 1\n    lfun signal\n    lasp\n",
        // depths
        "    lea _Z\n" + rnd(-3, 3) + "    lasi\n    lasp\n",
        of_t("_Z") + rnd(-3, 3) + "    lasi\n    lasp\n",
        // another process may run again in this frame
        of_t("_Executed") + "    lcar 0\n    lasi\n    lasp\n",
        // a frame percentage, and the end of this process
        rnd(0, 250) + "    lfrf 2\n    ljmp wloop\n",
        "    lret 2\n",
        // compound and increment stores on another's priority
        of_t("_Priority") + "    lcar 1\n    lada\n    lasp\n",
        of_t("_Priority") + "    lptd\n    lasp\n",
        // more noted writes in one turn than the list of notes holds
        "    lea r\n    lcar 0\n    lasi\n    lasp\n"
        "many:\n    ldl r\n    lcar 5000\n    lmen\n    ljpf endsw\n"
        "    lea _Priority\n    lipt\n    lasp\n    lea _Priority\n    ldpt\n    lasp\n"
        "    lea r\n    lipt\n    lasp\n    ljmp many\n",
        // another's state written directly: free (its block is taken by the next
        // creation), killed, alive, asleep, frozen or a value of no state
        of_t("_Status") + rnd(0, 5) + "    lasi\n    lasp\n",
        // a burst of short-lived processes: each takes the lowest free block and frees it
        room + rnd(-3, 3) + rnd(-3, 3) + "    lcal worker\n    lasp\n" + rnd(0, 3) + rnd(0, 3) +
            "    lcal worker\n    lasp\n",
    };
    for (int k = 0; k < kinds && k < int(std::size(cases)); k++)
        src += when(k, cases[k]);
    src += "endsw:\n    lfrm 2\n    ljmp wloop\n"
           "main:\n    lcar " +
           std::to_string(seed) +
           "\n    lfun rand_seed\n    lasp\n"
           "    lcar made\n    lcar 8\n    lasi\n    lasp\n";
    for (int k = 0; k < 8; k++)
        src += rnd(-2, 2) + rnd(-2, 2) + "    lcal worker\n    lasp\n";
    src += "mloop:\n" + log_turn + "    lfrm 0\n    ljmp mloop\n";
    return src;
}

struct Trace {
    std::vector<int32_t> turns;  // every logged turn, in order
    std::vector<int> drawn;      // every object the depth pass took, in order
    int procs = 0;
    int status = -1;  // the exit status when the game ended (a fault), else -1
};

std::vector<int>* drawn_now = nullptr;

Trace run(const std::string& source, bool reference, int frames, bool scan_slots = false) {
    turn_order_reference = reference;
    free_slots_reference = scan_slots;
    Trace t;
    drawn_now = &t.drawn;
    draw_trace = [](int what) { drawn_now->push_back(what); };
    {
        Game g(source);
        try {
            g.frames(frames);
        } catch (const zortest::GameExit& end) {
            t.status = end.status;  // a game that rewrites family links may fault
        }
        for (int i = 0; i < g.global("n"); i++)
            t.turns.push_back(g.global("log", i));
        t.procs = procesos;
    }
    draw_trace = nullptr;
    drawn_now = nullptr;
    turn_order_reference = false;
    free_slots_reference = false;
    return t;
}

TEST(TurnOrder, SameTurnsAndDrawingAsTheScans) {
    struct Case {
        const char* name;
        int kinds;  // how many of the random actions the workers use
        int seeds;
    } cases[] = {
        {"creation and clones", 2, 10},
        {"priorities", 4, 10},
        {"signals", 7, 10},
        {"depths", 9, 10},
        {"reruns and percentages", 11, 10},
        {"everything", 15, 40},
    };
    for (const Case& c : cases) {
        size_t turns = 0;
        for (int seed = 1; seed <= c.seeds; seed++) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const std::string source = random_game(seed, c.kinds);
            const Trace want = run(source, true, 20);
            const Trace got = run(source, false, 20);
            turns += want.turns.size();
            EXPECT_EQ(got.turns, want.turns);
            EXPECT_EQ(got.drawn, want.drawn);
            EXPECT_EQ(got.procs, want.procs);
        }
        // The scenarios are busy: many more turns than the main process's own.
        EXPECT_GT(turns, size_t(c.seeds) * 50) << c.name;
    }
}

// New processes take the lowest free block from the set kept in step with _Status, never
// from a scan: the same random games must put every process in the same block either way
// (every turn logs the running process's id, which is its block).
TEST(FreeSlots, SameBlocksAsTheScan) {
    struct Case {
        const char* name;
        int kinds;
        int seeds;
    } cases[] = {
        {"creation, clones and ends", 12, 15},
        {"states written directly", 17, 30},
    };
    for (const Case& c : cases) {
        size_t turns = 0;
        for (int seed = 1; seed <= c.seeds; seed++) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const std::string source = random_game(seed, c.kinds);
            const Trace want = run(source, false, 25, true);
            const Trace got = run(source, false, 25, false);
            turns += want.turns.size();
            EXPECT_EQ(got.turns, want.turns);
            EXPECT_EQ(got.drawn, want.drawn);
            EXPECT_EQ(got.procs, want.procs);
            EXPECT_EQ(got.status, want.status);
        }
        EXPECT_GT(turns, size_t(c.seeds) * 50) << c.name;
    }
}

}  // namespace
