// Process blocks: a free slot for a new process, the family links, and the removal of a
// process. Used by the instruction loops (creation, clones, returns), the signal
// built-ins and the frame cycle (killed processes).
#pragma once

// The lowest free process slot, or a new one above id_end (fatal error 2 when it would not
// fit in mem).
int find_slot();

// Links `child` as the youngest child of `father`; returns the child's older brother (0
// when none), whose _SmallBro it changed.
int link_child(int child, int father);

// Removes process `pid` at once: its slot becomes free, its brothers close ranks and its
// children become the youngest children of the root.
void elimina_proceso(int pid);
