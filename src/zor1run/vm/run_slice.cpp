// The choice of instruction loop for a slice: the threaded loop (threaded.cpp), or the
// plain one (exec.cpp) when `plain_loop` is set or the compiler has no computed goto.
#include "inter.h"

bool plain_loop = false;

void run_slice() {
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
