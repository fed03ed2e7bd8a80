// Helpers shared by the two instruction loops (exec.cpp and threaded.cpp): plug-in import, the
// start and end of a slice and the wrapping arithmetic of the instruction set.
#pragma once

#include <cstdint>
#include <string>

#include "errors.h"
#include "inter.h"
#include "processes.h"
#include "zordll.h"

namespace exec_detail {

[[noreturn]] inline void stack_overflow() { exer(3); }

// limp: loads the plug-in named by text k (fatal error 4 when it cannot be loaded). Kept
// out of the loops so that no object with a destructor lives in the dispatch's scope.
[[gnu::noinline]] inline void import_plugin(int32_t k) {
    std::string name = game_text(k);
    void* handle = nDLL < max_dlls ? ZOR_LoadDll(name.c_str()) : nullptr;
    if (!handle) exer(4);
    pe[nDLL++] = handle;
}

// The start of a slice of process `ide`, the same for both loops: `id` = `ide`, return
// address 0 (back to the scheduler) at the stack's base, and the ip to resume at, the
// process's _IP, which a game can write: only an address inside mem is resumed.
inline int start_slice() {
    id = ide;
    pila[pila_base] = 0;
    const int ipl = local(id, _IP);
    if (!mem_ok(ipl)) out_of_range();
    return ipl;
}

// The end of a slice: the registers written back, `ide` marked executed unless FRAME(n)
// ended the slice (the scheduler settles the percentage), and `id` = `ide`.
inline void end_slice(int ipl, int spl, bool mark_executed) {
    ip = ipl, sp = spl;
    if (mark_executed) local(ide, _Executed) = 1;
    id = ide;
}

inline int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Quotient and remainder truncated toward zero. The smallest value divided by -1 wraps to
// itself (its remainder is 0) instead of trapping.
inline int32_t quot(int32_t a, int32_t b) { return b == -1 ? wrap_sub(0, a) : a / b; }
inline int32_t rem(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int32_t shl(int32_t a, int32_t n) { return int32_t(uint32_t(a) << (n & 31)); }
inline int32_t shr(int32_t a, int32_t n) { return a >> (n & 31); }

}  // namespace exec_detail
