// The plain instruction loop: runs one process's slice of a frame, fetching and decoding
// every instruction from mem as it goes. run_slice runs the threaded loop (threaded.cpp)
// unless `plain_loop` is set; this one is the reference it is tested against. The
// handlers themselves are shared by both (exec_ops.h).
//
// `ip` and `sp` live in locals inside the loop and are written back to the globals before
// anything that reads them (built-ins, plug-in functions, error reports). On GCC and Clang
// the dispatch is a computed-goto table; elsewhere a switch.
//
// Safety: the game image is outside input. Data addresses are checked against `mem`
// (error 140), pushes against the end of `pila` (fatal error 3) and pops against its start
// (error 140). Jump targets are checked where they are taken; straight-line execution that
// runs off the end of `mem` lands on the guard words past it, which decode as no-ops, and
// the no-op handler stops it there. Built with ZOR_UNCHECKED the checks compile away (only
// to measure their cost).

#include <cstring>
#ifdef ZOR_OPSTATS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#endif

#include "errors.h"
#include "exec_helpers.h"
#include "functions.h"
#include "inter.h"
#include "rerun.h"
#include "scheduler.h"
#include "turn_order.h"
#include "zordll.h"

int32_t pila[pila_max];
int ip = 0, sp = 0, id = 0, ide = 0, id2 = 0, bp = 0;
bool plain_loop = false;

const char* opcode_name(int code) {
    static const char* const names[] = {
#define ZOR_OP_NAME(name, nops) #name,
        ZOR_OPCODES(ZOR_OP_NAME)
#undef ZOR_OP_NAME
    };
    return code >= 0 && code < num_opcodes ? names[code] : nullptr;
}

int opcode_operands(int code) {
    static const int operands[] = {
#define ZOR_OP_NOPS(name, nops) nops,
        ZOR_OPCODES(ZOR_OP_NOPS)
#undef ZOR_OP_NOPS
    };
    return code >= 0 && code < num_opcodes ? operands[code] : 0;
}

namespace {

using namespace exec_detail;

#ifdef ZOR_OPSTATS
// Measuring build only: counts how often each address is executed and, at exit, prints to
// stderr the straight-line sequences of 1 to 5 instructions starting at executed addresses,
// weighted by those counts, most frequent first. It tells which sequences deserve a fused
// handler.
std::vector<uint64_t>* opstats_counts;
void opstats_dump() {
    std::map<std::string, uint64_t> seqs;
    const auto& c = *opstats_counts;
    for (int a = 0; a < imem_max; a++) {
        if (!c[a]) continue;
        std::string key;
        int at = a;
        for (int n = 0; n < 5 && at < imem_max; n++) {
            int code = uint8_t(mem[at]);
            const char* name = opcode_name(code);
            key += n ? " " : "";
            key += name ? name : "?";
            if (opcode_operands(code) && at + 1 < imem_max &&
                (code == op::lcar || code == op::lfun))
                key += "(" +
                       std::to_string(code == op::lfun ? mem[at + 1]
                                                       : (mem[at + 1] < 256 ? mem[at + 1] : -1)) +
                       ")";
            seqs[key] += c[a];
            at += 1 + opcode_operands(code);
        }
    }
    std::vector<std::pair<uint64_t, std::string>> v;
    for (auto& [k, n] : seqs)
        v.emplace_back(n, k);
    std::sort(v.rbegin(), v.rend());
    for (size_t i = 0; i < v.size() && i < 80; i++)
        std::fprintf(stderr, "%12llu %s\n", (unsigned long long)v[i].first, v[i].second.c_str());
}
inline void opstats_hit(int at) {
    if (!opstats_counts) {
        opstats_counts = new std::vector<uint64_t>(imem_max + mem_guard);
        std::atexit(opstats_dump);
    }
    (*opstats_counts)[at]++;
}
#endif

}  // namespace

// Runs the slice of process `ide` until a frame boundary or a return unwinds to the
// scheduler's mark; then marks `ide` executed (unless FRAME(n) ended it: the scheduler
// settles the percentage) and leaves `id` = `ide`.
void run_slice() {
#if defined(__GNUC__)
    if (!plain_loop) {
        run_slice_threaded();
        return;
    }
#endif
    run_slice_plain();
}

// The plain loop: fetches and decodes every instruction from mem as it goes. It is the
// reference the threaded loop is compared with.
void run_slice_plain() {
    int32_t* const m = mem;
    int32_t* const p = pila;
    id = ide;
    int ipl = local(id, _IP);
    int spl = pila_base;
    // A game can write its own _IP: resume only inside mem.
    if (!mem_ok(ipl)) out_of_range();
    p[spl] = 0;  // return address 0: back to the scheduler
    bool mark_executed = true;

#ifdef ZOR_UNCHECKED
#define ZCHECK(cond, fail) ((void)0)
#else
#define ZCHECK(cond, fail)                                                                         \
    do {                                                                                           \
        if (__builtin_expect(!(cond), 0)) {                                                        \
            ip = ipl;                                                                              \
            sp = spl;                                                                              \
            fail();                                                                                \
        }                                                                                          \
    } while (0)
#endif
#define SYNC() (ip = ipl, sp = spl)
#define RELOAD() (ipl = ip, spl = sp)
    // The plain loop decodes nothing ahead, so writes need no notes.
#define WROTE(a) ((void)0)
#define WROTE_RANGE(a, n) ((void)0)
#define CALLED_OUT() ((void)0)

#if defined(__GNUC__)
    static const void* const labels[] = {
#define ZOR_OP_LABEL(name, nops) &&op_##name,
        ZOR_OPCODES(ZOR_OP_LABEL)
#undef ZOR_OP_LABEL
    // Codes 60..255: one-word no-ops.
#define L4 &&op_lnop, &&op_lnop, &&op_lnop, &&op_lnop,
#define L16 L4 L4 L4 L4
#define L64 L16 L16 L16 L16
            L64 L64 L64 L4  // 196 entries
#undef L64
#undef L16
#undef L4
    };
    static_assert(sizeof(labels) / sizeof(labels[0]) == 256);
#define CASE(name) op_##name:
#ifdef ZOR_OPSTATS
#define NEXT() goto* labels[(opstats_hit(ipl), uint8_t(m[ipl++]))]
#else
#define NEXT() goto* labels[uint8_t(m[ipl++])]
#endif
    NEXT();
#else
#define CASE(name) case op::name:
#define NEXT() goto dispatch
dispatch:
    switch (uint8_t(m[ipl++])) {
    default:
#endif

#include "exec_ops.h"

#if !defined(__GNUC__)
}
#endif

slice_end : SYNC();
if (mark_executed) local(ide, _Executed) = 1;
id = ide;

#undef ZCHECK
#undef SYNC
#undef RELOAD
#undef WROTE
#undef WROTE_RANGE
#undef CALLED_OUT
#undef CASE
#undef NEXT
}
