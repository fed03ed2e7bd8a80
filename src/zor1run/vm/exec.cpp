// The plain instruction loop: runs one process's slice of a frame, fetching and decoding
// every instruction from mem as it goes. It is the reference the threaded loop
// (threaded.cpp) is tested against; run_slice (run_slice.cpp) chooses between them. The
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
#include "loop_macros.h"
#include "rerun.h"
#include "turn_order.h"
#include "zordll.h"

int32_t pila[pila_max];
int ip = 0, sp = 0, id = 0, ide = 0, id2 = 0, bp = 0;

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

// The plain loop: fetches and decodes every instruction from mem as it goes. It is the
// reference the threaded loop is compared with.
void run_slice_plain() {
    int32_t* const m = mem;
    int32_t* const p = pila;
    int ipl = start_slice();
    int spl = pila_base;
    bool mark_executed = true;

    // The plain loop decodes nothing ahead, so writes need no notes.
#define WROTE(a) ((void)0)
#define WROTE_RANGE(a, n) ((void)0)
#define CALLED_OUT() ((void)0)

#if defined(__GNUC__)
    static const void* const labels[] = ZOR_HANDLERS;
    static_assert(sizeof(labels) / sizeof(labels[0]) == 256);
#ifdef ZOR_OPSTATS
#define NEXT() goto* labels[(opstats_hit(ipl), uint8_t(m[ipl++]))]
#else
#define NEXT() goto* labels[uint8_t(m[ipl++])]
#endif
    NEXT();
#else
#define NEXT() goto dispatch
dispatch:
    switch (uint8_t(m[ipl++])) {
    default:
#endif

#include "exec_ops.h"

#if !defined(__GNUC__)
}
#endif

slice_end : end_slice(ipl, spl, mark_executed);

#undef WROTE
#undef WROTE_RANGE
#undef CALLED_OUT
#undef NEXT
}
