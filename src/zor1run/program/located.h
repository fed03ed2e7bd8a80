// Where the game was when something went wrong, in words for a person: the process, the
// frame, the source line (from the debug map) or the code address with its instruction, and
// the chain of creators with where each one waits. Error reports and the stop of a stuck
// game print it on standard error; standard output keeps only the system's own report.
#pragma once

#include <cstdint>
#include <string>

// True while a process's slice runs (the scheduler sets it): an error then belongs to the
// instruction at ip; outside (drawing, frame start) to the process being handled, if any.
extern bool in_slice;

// A process by its block: "NAME (id N)", or "type T (id N)" without a debug map.
std::string process_label(int32_t id);
// The code at `addr`: "FILE:LINE:COL: source line" with a debug map that covers it, else
// "address A: instruction operand".
std::string code_place(int32_t addr);
// The instruction whose operand is word `addr`, or `addr` itself when the word before it
// is no one-operand opcode.
int32_t instruction_at(int32_t addr);
// The report's located lines (each ending in a newline): the process, the frame, the place
// and the creators. `addr` is the instruction the process was running (-1: none known).
std::string located_lines(int32_t process, int32_t addr);
// The located lines for the current state of the interpreter (ip, id, the slice flag).
std::string located_here();

// Ctrl+C or SIGTERM on a game that does not reach its next frame: the process that loops is
// stopped at its next jump and named, with the place, on standard error (the program then
// ends with status 128 + the signal). Installed by the program, not by reruns.
void name_stuck_process_on_stop();
