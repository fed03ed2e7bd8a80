// Signals, process scans, let_me_alone and kill_invisible: trees of processes built in
// code, and assembled games that run across frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins.h"
#include "harness.h"
#include "mini_game.h"
#include "planes.h"

using mini_game::add_process;
using mini_game::call;
using zortest::Game;

namespace {

enum Code { signal_ = 0, get_id = 9, let_me_alone = 66 };

std::vector<int> statuses(std::initializer_list<int> blocks) {
    std::vector<int> v;
    for (int b : blocks)
        v.push_back(mem[b + _Status]);
    return v;
}

// root - a - { a1 - { a11 }, a2 (killed) }, b ; types: a 5, a1 6, a11 6, a2 6, b 5
struct Tree {
    int a, a1, a11, a2, b;
    Tree() {
        a = add_process(5);
        a1 = add_process(6, status_alive, a);
        a11 = add_process(6, status_sleeping, a1);
        a2 = add_process(6, status_killed, a);
        b = add_process(5);
    }
};

TEST(Signal, ByIdentifierAndByType) {
    struct Case {
        const char* name;
        int Tree::*target;  // null: by type
        int type, signal, result_is_target;
        std::vector<int> want;  // statuses of a, a1, a11, a2, b
    } cases[] = {
        {"kill one", &Tree::a, 0, 0, 1, {1, 2, 3, 1, 2}},
        {"sleep one, children untouched", &Tree::a, 0, 2, 1, {3, 2, 3, 1, 2}},
        {"freeze one", &Tree::b, 0, 3, 1, {2, 2, 3, 1, 4}},
        // Descendants are set whatever their status (the killed a2 sleeps too).
        {"sleep a tree", &Tree::a, 0, 102, 1, {3, 3, 3, 3, 2}},
        {"kill a tree", &Tree::a, 0, 100, 1, {1, 1, 1, 1, 2}},
        {"wake a subtree", &Tree::a1, 0, 101, 1, {2, 2, 2, 1, 2}},
        {"unchecked value s < 100 stores s + 1", &Tree::b, 0, 7, 1, {2, 2, 3, 1, 8}},
        {"by type: every block of the type", nullptr, 6, 2, 0, {2, 3, 3, 3, 2}},
        {"by type with descendants", nullptr, 5, 103, 0, {4, 4, 4, 4, 4}},
        {"unknown type: nothing", nullptr, 77, 0, 0, {2, 2, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mini_game::IdleGame g;
        Tree t;
        const int32_t target = c.target ? t.*(c.target) : c.type;
        const int32_t got = call(signal_, {target, c.signal});
        EXPECT_EQ(got, c.result_is_target ? target : 0);
        EXPECT_EQ(statuses({t.a, t.a1, t.a11, t.a2, t.b}), c.want);
    }
}

TEST(Signal, FreeBlocksAndTheCaller) {
    mini_game::IdleGame g;
    const int free_block = add_process(5, status_free);
    EXPECT_EQ(call(signal_, {free_block, 0}), 0);
    EXPECT_EQ(mem[free_block + _Status], status_free);
    // By type the caller is signalled too when it has the type.
    mem[id + _Bloque] = 9;
    const int other = add_process(9);
    EXPECT_EQ(call(signal_, {9, 2}), 0);
    EXPECT_EQ(mem[id + _Status], status_sleeping);
    EXPECT_EQ(mem[other + _Status], status_sleeping);
    EXPECT_EQ(call(signal_, {9, 1}), 0);
    EXPECT_EQ(mem[id + _Status], status_alive);
}

// A family whose links a game has overwritten into a loop must not hang the program.
TEST(Signal, LoopingFamilyLinksEnd) {
    mini_game::IdleGame g;
    const int a = add_process(5);
    const int a1 = add_process(6, status_alive, a);
    mem[a1 + _Son] = a;  // a1's "son" is its own father
    EXPECT_EQ(call(signal_, {a, 102}), a);
    EXPECT_EQ(mem[a + _Status], status_sleeping);
    EXPECT_EQ(mem[a1 + _Status], status_sleeping);
}

// get_id scans across frames: alive and frozen processes of the type, in block order, the
// caller and sleeping ones skipped; 0 once exhausted until the next FRAME; a scan of
// another type restarts it.
TEST(GetId, ScansAcrossFrames) {
    std::string src = "global e[3]\nglobal found[12]\n"
                      "process enemy\n ltyp enemy.type\nbody:\n lfrm 0\n ljmp body\n"
                      "main:\n ltyp enemy.type\n";  // the caller has the type too
    for (int k = 0; k < 3; k++)
        src += " lcar e+" + std::to_string(k) + "\n lcal enemy\n lasi\n lasp\n";
    auto store_get_id = [&](int slot, const char* type) {
        src += " lcar found+" + std::to_string(slot) + "\n lcar " + type +
               "\n lfun get_id\n lasi\n lasp\n";
    };
    auto send = [&](int k, int s) {
        src += " ld e+" + std::to_string(k) + "\n lcar " + std::to_string(s) +
               "\n lfun signal\n lasp\n";
    };
    send(1, 2);  // e[1] sleeps
    for (int k = 0; k < 4; k++)
        store_get_id(k, "enemy.type");
    src += " lfrm 0\n";
    send(1, 1);  // e[1] wakes
    send(2, 3);  // e[2] is frozen: still found
    for (int k = 4; k < 8; k++)
        store_get_id(k, "enemy.type");
    store_get_id(8, "999");
    store_get_id(9, "enemy.type");
    src += " lfrm 0\n lret 0\n";

    Game g(src);
    g.frames(3);
    const int e0 = g.global("e", 0), e1 = g.global("e", 1), e2 = g.global("e", 2);
    std::vector<int> found;
    for (int k = 0; k < 10; k++)
        found.push_back(g.global("found", k));
    EXPECT_EQ(found, (std::vector<int>{e0, e2, 0, 0, e0, e1, e2, 0, 0, e0}));
}

TEST(LetMeAlone, KillsEveryOtherProcess) {
    mini_game::IdleGame g;
    const int a = add_process(5), b = add_process(5, status_sleeping);
    const int c = add_process(5, status_free);
    EXPECT_EQ(call(let_me_alone, {}), 0);
    EXPECT_EQ(statuses({id, a, b, c}), (std::vector<int>{2, 1, 1, 0}));
}

// A killed tree is gone at the next frame start; the rest keeps running.
TEST(Signal, KilledTreeIsRemovedAtTheNextFrame) {
    Game g(R"(
global kid
global grandkid
global ticks
process child
    ltyp child.type
    lcar grandkid
    lcal grand
    lasi
    lasp
c_loop:
    lfrm 0
    ljmp c_loop
process grand
    ltyp grand.type
g_loop:
    lfrm 0
    ljmp g_loop
main:
    lcar kid
    lcal child
    lasi
    lasp
    lfrm 0
    ld kid
    lcar 100
    lfun signal
    lasp
m_loop:
    lcar ticks
    lipt
    lasp
    lfrm 0
    ljmp m_loop
)");
    g.frames(1);
    EXPECT_EQ(g.processes().size(), 3u);
    g.frames(2);
    EXPECT_EQ(g.processes(), (std::vector<int>{id_start}));
    EXPECT_EQ(g.global("ticks"), 2);
}

TEST(KillInvisible, RemovesProcessesOfPlanesThatAreOff) {
    mini_game::IdleGame g;
    iscroll[2].on = 1;
    struct Proc {
        const char* name;
        int ctype, cnumber;
        bool stays;
        int block = 0;
    } procs[] = {
        {"screen process", 0, 0, true},       {"scroll, any plane", 1, 0, true},
        {"scroll, plane 2", 1, 1 << 2, true}, {"scroll, plane 3 only", 1, 1 << 3, false},
        {"mode 7, none on", 2, 0, false},     {"unknown ctype counts as visible", 5, 0, true},
    };
    for (Proc& p : procs) {
        p.block = add_process(5);
        mem[p.block + _Ctype] = p.ctype;
        mem[p.block + _Cnumber] = p.cnumber;
    }
    kill_invisible();
    for (const Proc& p : procs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(mem[p.block + _Status] != status_free, p.stays);
    }
    im7[4].on = 1;
    const int m = add_process(5);
    mem[m + _Ctype] = 2;
    mem[m + _Cnumber] = 1 << 4;
    kill_invisible();
    EXPECT_EQ(mem[m + _Status], status_alive);
}

}  // namespace
