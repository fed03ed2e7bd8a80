// The routines behind the built-ins; `a` points at the first argument (see functions.h).
#pragma once

#include <cstdint>

// Process and geometry built-ins.
void _exit_dos(int32_t* a);

// Resource loaders.
void load_pal(int32_t* a);
void load_fpg(int32_t* a);
void load_map(int32_t* a);
void load_fnt(int32_t* a);
void unload_fpg(int32_t* a);
void unload_map(int32_t* a);
void unload_fnt(int32_t* a);
