// The opcodes' names and operand counts, from the one list ZOR_OPCODES (inter.h): used by
// the threaded loop's decoder, the assembler, listings and the measuring build.
#include "inter.h"

const char* opcode_name(int code) {
    static const char* const names[] = {
#define ZOR_OP_NAME(name, nops) #name,
        ZOR_OPCODES(ZOR_OP_NAME)
#undef ZOR_OP_NAME
    };
    return code >= 0 && code < num_opcodes ? names[code] : nullptr;
}

int opcode_operands(int code) {
    static const int operands[] = {
#define ZOR_OP_NOPS(name, nops) nops,
        ZOR_OPCODES(ZOR_OP_NOPS)
#undef ZOR_OP_NOPS
    };
    return code >= 0 && code < num_opcodes ? operands[code] : 0;
}
