// The debugger's instruction loop (exec_debug.cpp), chosen by run_slice while `debug_loop`
// is set: before each instruction whose address is marked in `debug_stop_at`, or before
// every instruction while `debug_stepping`, it calls `debug_hook` with ip one past the
// instruction's opcode word (as error reports have it) and sp synced.
#pragma once

#include <cstdint>

#include "inter.h"

extern bool debug_loop;
extern uint8_t debug_stop_at[imem_max + mem_guard];
extern bool debug_stepping;
extern void (*debug_hook)();
void run_slice_debug();
