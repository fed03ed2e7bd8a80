// A tiny game built in code for the built-in tests: a header, a main process that only
// waits for frames, a text area, and helpers to add process blocks, call a built-in
// through the real dispatcher and observe an error report.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "errors.h"
#include "functions.h"
#include "inter.h"
#include "startup.h"

namespace mini_game {

constexpr int code_addr = 300;  // lfrm 0; ljmp 300
constexpr int iloc_addr = 400;  // local template (35 zero words)
constexpr int text_addr = 500;  // text area
constexpr int text_words = 100;
constexpr int call_addr = imem_max - 1;  // the lfun operand word used by call()

// Loads and starts the game: after this, id_init is the root and id_start the main process.
inline void start() {
    vga_an = 320;
    vga_al = 200;
    alloc_mem();
    mem[hdr_mode] = 1;
    mem[hdr_start] = code_addr;
    mem[hdr_iloc] = iloc_addr;
    mem[hdr_private] = 0;
    mem[hdr_pub_len] = num_predefined_locals;
    mem[hdr_itxt] = text_addr;
    mem[hdr_txt_len] = text_words;
    mem[code_addr] = op::lfrm;
    mem[code_addr + 1] = 0;
    mem[code_addr + 2] = op::ljmp;
    mem[code_addr + 3] = code_addr;
    ASSERT_TRUE(check_header());
    inicializacion();
    id = ide = id_start;
}

// Puts `s` (with its zero byte) at word offset `offset` of the text area; returns offset.
inline int put_text(int offset, const char* s) {
    std::memcpy(reinterpret_cast<char*>(&mem[itxt + offset]), s, std::strlen(s) + 1);
    return offset;
}

// Adds a process block of `type` with `status` as the youngest child of `father`.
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

// Calls built-in `code` with `args` pushed in order, as `lfun code` does; returns the value
// left on the stack.
inline int32_t call(int code, std::initializer_list<int32_t> args) {
    sp = pila_base;
    for (int32_t v : args) pila[++sp] = v;
    mem[call_addr] = code;
    ip = call_addr;
    function();
    return pila[sp];
}

struct GameEnded {
    int status;
};
[[noreturn]] inline void throw_end(int status) { throw GameEnded{status}; }

// Runs `f`, which must end the program with a report; returns what was printed.
template <typename F> std::string error_report(F f) {
    exit_hook = throw_end;
    testing::internal::CaptureStdout();
    bool ended = false;
    try {
        f();
    } catch (const GameEnded&) {
        ended = true;
    }
    std::string out = testing::internal::GetCapturedStdout();
    exit_hook = nullptr;
    EXPECT_TRUE(ended) << "no error was reported";
    return out;
}

// The report of game error `num` raised inside built-in `name`.
inline std::string report(int num, const char* name) {
    return std::string("ZOR Execution error: ") + error_text(num) + " (" + name + ")";
}

}  // namespace mini_game
