// What the two instruction loops (exec.cpp and threaded.cpp) share around the handlers
// (exec_ops.h): the checks, the register sync, the handlers' labels and their table by
// opcode. Included by the two loops only: the macros name the loops' locals ipl and spl.
#pragma once

#include "inter.h"

// A check that fails reports at the instruction's ip and sp (`fail` is out_of_range or
// stack_overflow). Built with ZOR_UNCHECKED the checks compile away (only to measure their
// cost).
#ifdef ZOR_UNCHECKED
#define ZCHECK(cond, fail) ((void)0)
#else
#define ZCHECK(cond, fail)                                                                         \
    do {                                                                                           \
        if (__builtin_expect(!(cond), 0)) {                                                        \
            ip = ipl;                                                                              \
            sp = spl;                                                                              \
            fail();                                                                                \
        }                                                                                          \
    } while (0)
#endif

// The globals ip and sp from the loop's locals, and back (around calls out of the loop).
#define SYNC() (ip = ipl, sp = spl)
#define RELOAD() (ipl = ip, spl = sp)

#if defined(__GNUC__)
// The handler of instruction `name` is the label op_name; ZOR_HANDLERS is the initializer
// of the table of handler addresses by opcode, where codes 60..255 are one-word no-ops.
#define CASE(name) op_##name:
#define ZOR_HANDLER(name, nops) &&op_##name,
#define ZOR_NOP4 &&op_lnop, &&op_lnop, &&op_lnop, &&op_lnop,
#define ZOR_NOP16 ZOR_NOP4 ZOR_NOP4 ZOR_NOP4 ZOR_NOP4
#define ZOR_NOP64 ZOR_NOP16 ZOR_NOP16 ZOR_NOP16 ZOR_NOP16
#define ZOR_HANDLERS                                                                               \
    { ZOR_OPCODES(ZOR_HANDLER) ZOR_NOP64 ZOR_NOP64 ZOR_NOP64 ZOR_NOP4 }
#else
// Without computed goto the handlers are the cases of a switch.
#define CASE(name) case op::name:
#endif
