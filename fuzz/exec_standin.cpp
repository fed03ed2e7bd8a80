// The fuzz targets never run bytecode: these stand in for the instruction loop's registers
// and entry points, which other linked parts of the run-time name.
#include "inter.h"
#include "scheduler.h"

int32_t pila[pila_max];
int ip = 0, sp = 0, id = 0, ide = 0, id2 = 0, bp = 0;
const char* opcode_name(int) {
    return nullptr;
}
int opcode_operands(int) {
    return 0;
}
void run_slice() {}
