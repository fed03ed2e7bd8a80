// The order of turns and of drawing kept without a scan of all processes per pick.
//
// Who runs next is the alive, not yet executed process of highest _Priority, the lowest
// block first on ties; what is drawn next is the deepest process (_Z), the lowest block
// first on ties. Both used to be found by scanning every block for every pick, which made a
// frame cost grow with the square of the number of processes. Here each frame sorts the
// candidates once; during the frame every write that can change the answer is noted (the
// interpreter's stores check a byte map of the watched words: _Status, _Executed and
// _Priority of every block) and the noted blocks join a small heap. Anything the map cannot
// see (a built-in outside the known list, plug-ins) makes the next pick sort again.
#pragma once

#include <cstdint>

#include "inter.h"

// One byte per word of mem (and its guard words): 1 on the words watched.
extern uint8_t turn_watch[imem_max + mem_guard];

// True: the scheduler uses its plain scans for every pick (tests compare both ways).
extern bool turn_order_reference;

void turn_touch(int32_t addr);  // a watched word was written (addr within mem)
inline void turn_store(int32_t addr) {
    if (turn_watch[addr]) turn_touch(addr);
}
void turn_touch_block(int64_t block);             // the state of a block was written
void turn_created(int slot);                      // a process block was (re)filled
void turn_stored_range(int64_t addr, int64_t n);  // n words from addr were written
void turn_unknown_writes();                       // anything may have been written
void turn_after_builtin(int32_t code);            // built-in `code` has just returned

void turn_new_frame();  // every process is eligible again (frame start)

// Whether the byte map covers the current process area (every _Status, _Executed and
// _Priority word is watched).
bool turn_watch_current();
// Whether no plug-in can write mem behind the interpreter.
bool turn_order_plugins_quiet();

// Whether the sorted order may stand in for the scans now: no plug-in can write behind
// the watch, and the turn scan starts at the first block.
bool turn_order_usable();
int turn_next();  // the next process to run, 0 = none

// Depth order of one drawing pass: candidates are alive or frozen processes with
// _Ctype 0, not yet drawn, and a depth above the lowest value.
void depth_order_build();
// The deepest candidate not drawn yet: 1 and its block and depth; 0 when none is left;
// -1 when the blocks changed behind the list (the caller goes back to scanning).
int depth_order_head(int& slot, int& z);
void depth_order_pop();
