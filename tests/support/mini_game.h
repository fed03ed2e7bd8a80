// Helpers for the built-in tests: a game that only waits for frames, process blocks added
// and placed in code, calls of a built-in through the real dispatcher, and the game error
// a call ended with.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "errors.h"
#include "functions.h"
#include "harness.h"
#include "inter.h"

namespace mini_game {

// The main process waits for frames for ever; a global `v`, a text `hello` and room for
// more texts (`buf`) are at hand.
constexpr const char* idle_source = "global v\n"
                                    "global buf[256]\n"
                                    "text hello \"HELLO\"\n"
                                    "main:\n"
                                    " lfrm 0\n"
                                    " ljmp main\n";

// The idle game, loaded and started, with the main process as the caller of built-ins.
struct IdleGame : zortest::Game {
    IdleGame() : Game(idle_source) { id = ide = id_start; }
};

// Adds a process block of `type` with `status` as the youngest child of `father`
// (default: the root).
inline int add_process(int type, int status = status_alive, int father = 0) {
    if (father == 0) father = id_init;
    const int p = id_end + iloc_len;
    id_end = p;
    std::memset(&mem[p], 0, sizeof(int32_t) * size_t(iloc_len));
    mem[p + _Id] = p;
    mem[p + _Status] = status;
    mem[p + _Bloque] = type;
    mem[p + _Father] = father;
    const int big = mem[father + _Son];
    mem[p + _BigBro] = big;
    if (big) mem[big + _SmallBro] = p;
    mem[father + _Son] = p;
    procesos++;
    return p;
}

// Calls built-in `code` with `args` pushed in order, as `lfun code` does, from the
// process `id`; returns the value left on the stack.
inline int32_t call(int code, std::initializer_list<int32_t> args) {
    constexpr int operand = imem_max - 1;  // the lfun operand word
    sp = pila_base;
    for (int32_t v : args)
        pila[++sp] = v;
    mem[operand] = code;
    ip = operand;
    function();
    return pila[sp];
}

// The report of game error `num` raised inside built-in `name`.
inline std::string report(int num, const char* name) {
    return std::string("ZOR Execution error: ") + error_text(num) + " (" + name + ")";
}

// The number of the game error whose report running `f` printed (0 when `f` did not end
// the program, -1 when it ended without such a report).
template <class F> int error_of(F f) {
    const zortest::Ended end = zortest::capture_end(f);
    if (!end.ended) return 0;
    for (int n = 100; n <= 155; n++)
        if (end.output.find(error_text(n)) != std::string::npos) return n;
    return -1;
}
// The same, counting only a report that names built-in `builtin`.
template <class F> int error_of(F f, const char* builtin) {
    const zortest::Ended end = zortest::capture_end(f);
    if (!end.ended) return 0;
    for (int n = 100; n <= 155; n++)
        if (end.output.find(report(n, builtin)) != std::string::npos) return n;
    return -1;
}

// The drawing locals of a process block, written by `place`.
struct Proc {
    int x = 100, y = 100, graph = 1, file = 1, angle = 0, size = 100, flags = 0;
    int resolution = 0, ctype = 0, cnumber = 0, xgraph = 0;
};

inline void place(int b, const Proc& p) {
    mem[b + _X] = p.x, mem[b + _Y] = p.y, mem[b + _Graph] = p.graph, mem[b + _File] = p.file;
    mem[b + _Angle] = p.angle, mem[b + _Size] = p.size, mem[b + _Flags] = p.flags;
    mem[b + _Resolution] = p.resolution, mem[b + _Ctype] = p.ctype;
    mem[b + _Cnumber] = p.cnumber, mem[b + _XGraph] = p.xgraph;
}

}  // namespace mini_game
