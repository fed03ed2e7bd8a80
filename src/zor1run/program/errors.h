// Error reports. Both routines end the program: `e` for errors of the game (Spanish
// messages, numbered 100 to 155), `exer` for fatal failures of the run-time (codes 1..6).
#pragma once

#include "shutdown.h"  // zor_exit, exit_hook and the shutdown steps

// Message of game error `num` (100..155) in code page 850; "" for other numbers.
const char* error_text(int num);
// Message of fatal error `code`.
const char* fatal_text(int code);

// Reports game error `text`. Never returns.
[[noreturn]] void e(const char* text);
[[noreturn]] inline void e(int num) { e(error_text(num)); }

// Reports fatal error `code` (0 = silent shutdown). Never returns.
[[noreturn]] void exer(int code);
