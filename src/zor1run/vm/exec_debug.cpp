// The debugger's instruction loop: the plain loop (exec.cpp) with one test before every
// instruction, a breakpoint at its address or a step in progress. run_slice chooses it only
// under --debug, so the other loops keep their speed.
#include <cstring>

#include "errors.h"
#include "exec_helpers.h"
#include "functions.h"
#include "inter.h"
#include "loop_macros.h"
#include "rerun.h"
#include "turn_order.h"
#include "zordll.h"

bool debug_loop = false;
uint8_t debug_stop_at[imem_max + mem_guard] = {};
bool debug_stepping = false;
void (*debug_hook)() = nullptr;

namespace {
using namespace exec_detail;
}

void run_slice_debug() {
    int32_t* const m = mem;
    int32_t* const p = pila;
    int ipl = start_slice();
    int spl = pila_base;
    bool mark_executed = true;

#define WROTE(a) ((void)0)
#define WROTE_RANGE(a, n) ((void)0)
#define CALLED_OUT() ((void)0)
// The hook sees ip and sp in the globals; a value it sets in mem is read from there.
#define DEBUG_CHECK()                                                                              \
    do {                                                                                           \
        if (__builtin_expect(debug_stop_at[ipl] | debug_stepping, 0) && debug_hook) {              \
            SYNC();                                                                                \
            ip = ipl + 1;                                                                          \
            debug_hook();                                                                          \
        }                                                                                          \
    } while (0)

#if defined(__GNUC__)
    static const void* const labels[] = ZOR_HANDLERS;
#define NEXT()                                                                                     \
    do {                                                                                           \
        DEBUG_CHECK();                                                                             \
        goto* labels[uint8_t(m[ipl++])];                                                           \
    } while (0)
    NEXT();
#else
#define NEXT() goto dispatch
dispatch:
    DEBUG_CHECK();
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
#undef DEBUG_CHECK
}
