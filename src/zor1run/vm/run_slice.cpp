// The choice of instruction loop for a slice: the threaded loop (threaded.cpp), or the
// plain one (exec.cpp) when `plain_loop` is set or the compiler has no computed goto, or
// the debugger's (exec_debug.cpp) under --debug.
#include "debug_loop.h"
#include "inter.h"

bool plain_loop = false;

void run_slice() {
    if (debug_loop) {  // --debug: the loop that stops at breakpoints
        run_slice_debug();
        return;
    }
#if defined(__GNUC__)
    if (!plain_loop) {
        run_slice_threaded();
        return;
    }
#endif
    run_slice_plain();
}

#if !defined(__GNUC__)
void run_slice_threaded() { run_slice_plain(); }
#endif
