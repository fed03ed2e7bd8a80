// The routines behind the built-ins; `a` points at the first argument (see functions.h).
#pragma once

#include <cstdint>

// Process and geometry built-ins.
void _exit_dos(int32_t* a);
