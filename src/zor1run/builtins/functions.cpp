#include "functions.h"

#include <array>
#include <cstddef>

#include "builtins.h"
#include "errors.h"
#include "inter.h"
#include "mode7.h"
#include "platform.h"

int v_function = 0;
int reloj = 0;
bool fixed_clock = false;
int fixed_reloj = 0;

constexpr BuiltinEntry builtins[max_builtins] = {
#define ZOR_BUILTIN_ENTRY(num, name, nargs, routine) {#name, nargs, routine},
    ZOR_BUILTINS(ZOR_BUILTIN_ENTRY)
#undef ZOR_BUILTIN_ENTRY
};

// The table's numbers are its indices: a built-in's number is where the dispatcher finds it.
constexpr bool numbers_count_up() {
    constexpr int numbers[] = {
#define ZOR_BUILTIN_NUMBER(num, name, nargs, routine) num,
        ZOR_BUILTINS(ZOR_BUILTIN_NUMBER)
#undef ZOR_BUILTIN_NUMBER
    };
    for (int k = 0; k < max_builtins; k++)
        if (numbers[k] != k) return false;
    return true;
}
static_assert(numbers_count_up(), "ZOR_BUILTINS must be numbered 0, 1, 2 ... in order");

// The names by number, for error reports and listings.
constexpr std::array<const char*, max_builtins> fname = [] {
    std::array<const char*, max_builtins> names{};
    for (int k = 0; k < max_builtins; k++)
        names[size_t(k)] = builtins[k].name;
    return names;
}();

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
