// Helpers shared by the two instruction loops (exec.cpp and threaded.cpp): process slots,
// family links, plug-in import, the start and end of a slice and the wrapping arithmetic
// of the instruction set.
#pragma once

#include <cstdint>
#include <string>

#include "errors.h"
#include "inter.h"
#include "zordll.h"

namespace exec_detail {

[[noreturn]] inline void stack_overflow() { exer(3); }

// The lowest free process slot, or a new one above id_end (fatal error 2 when it would not
// fit in mem). Used by process creation and clones.
inline int find_slot() {
    for (int s = id_start; s <= id_end; s += iloc_len)
        if (mem[s + _Status] == status_free) return s;
    int s = id_end + iloc_len;
    if (s > imem_max - iloc_len) exer(2);
    id_end = s;
    return s;
}

// Links `child` as the youngest child of `father`; returns the child's older brother (0
// when none), whose _SmallBro it changed.
inline int link_child(int child, int father) {
    int big = local(father, _Son);
    mem[child + _BigBro] = big;
    if (big != 0) local(big, _SmallBro) = child;
    local(father, _Son) = child;
    mem[child + _Father] = father;
    return big;
}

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
