// Process blocks: a free slot for a new process, the family links, and the removal of a
// process. Used by the instruction loops (creation, clones, returns), the signal
// built-ins and the frame cycle (killed processes).
#pragma once

#include <cstdint>

// The lowest free process slot, or a new one above id_end (fatal error 2 when it would not
// fit in mem). Found in a set of blocks that may be free, kept in step with the writes to
// _Status (the notes below), instead of a scan of every block.
int find_slot();

// The word at `addr` (a block's _Status when it is one) was written.
void free_slots_note(int64_t addr);
// n words from addr were written.
void free_slots_note_range(int64_t addr, int64_t n);
// Anything may have been written: the set is made again at the next search.
void free_slots_forget();
// True: find_slot scans every block (tests compare both ways).
extern bool free_slots_reference;

// Links `child` as the youngest child of `father`; returns the child's older brother (0
// when none), whose _SmallBro it changed.
int link_child(int child, int father);

// Removes process `pid` at once: its slot becomes free, its brothers close ranks and its
// children become the youngest children of the root.
void elimina_proceso(int pid);
