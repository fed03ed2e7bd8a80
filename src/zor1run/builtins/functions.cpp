#include "functions.h"

#include "builtin_list.h"
#include "builtins.h"
#include "errors.h"
#include "inter.h"
#include "mode7.h"
#include "platform.h"

int v_function = 0;
int reloj = 0;
bool fixed_clock = false;
int fixed_reloj = 0;

const BuiltinEntry builtins[78] = {
#define ZOR_BUILTIN_ENTRY(num, name, nargs, routine) {#name, nargs, routine},
    ZOR_BUILTINS(ZOR_BUILTIN_ENTRY)
#undef ZOR_BUILTIN_ENTRY
};

// The names by number, for error reports and listings.
const char* const fname[max_builtins] = {
#define ZOR_BUILTIN_NAME(num, name, nargs, routine) #name,
    ZOR_BUILTINS(ZOR_BUILTIN_NAME)
#undef ZOR_BUILTIN_NAME
};

void function() {
    // ip is within mem or on the guard words past it, which read as harmless values.
    int code = mem[ip++];
    v_function = code;
    if (code < 0 || code >= max_builtins) return;  // unknown numbers are ignored
    const BuiltinEntry& b = builtins[code];
    int first;
    if (b.nargs == 0) {
        if (sp + 1 >= pila_max) exer(3);
        first = ++sp;
        pila[first] = 0;  // the result slot of a built-in that returns nothing reads 0
    } else {
        first = sp - b.nargs + 1;
        if (first < 0) out_of_range();
    }
    if (b.routine) b.routine(&pila[first]);
    sp = first;
}

int get_reloj() {
    reloj = fixed_clock ? fixed_reloj : int(platform_ticks() / 10);
    return reloj;
}
