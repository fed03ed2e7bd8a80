// The built-in dispatcher and the calling convention.
//
// A game calls built-in number k with `lfun k`, its arguments pushed in order. The
// dispatcher checks that the arguments are on the stack, hands the routine a pointer `a`
// to the first of them (a[0] .. a[n-1]) and afterwards leaves exactly one value where the
// first argument stood. A routine returns its result by writing a[0]; one that returns
// nothing leaves a[0] alone, so the caller sees the first argument (or 0 for a built-in
// without arguments). Routines report errors through `e`.
#pragma once

#include <cstdint>

#include "inter.h"

using Builtin = void (*)(int32_t* a);

struct BuiltinEntry {
    const char* name;  // the language's name, used by error reports
    int nargs;
    Builtin routine;  // null while the service behind it is not built: the call keeps
                      // the convention and returns its first argument (or 0)
};

extern const BuiltinEntry builtins[max_builtins];

void function();  // runs the built-in whose number is mem[ip]; advances ip
int get_reloj();  // the clock in hundredths of a second; also stored in `reloj`

// --fixed-clock: the frame cycle sets the clock to each frame's due time.
extern bool fixed_clock;
extern int fixed_reloj;
