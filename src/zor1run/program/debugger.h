// --debug: a console on the terminal (commands on standard input, answers on standard
// error) that opens on an error before its report ends the game, on Control+C and at
// breakpoints. Commands: where, ps, print NAME | ID.NAME | NAME[i] | ADDRESS, set NAME VALUE,
// break FILE:LINE | ADDRESS, step, next-frame, continue, quit.
#pragma once

#include <string>

// Turns the debugger on; false (after saying so in one line) when standard input is no
// terminal, and the game then plays on without it.
bool debugger_start();
extern bool debugger_on;
// Opens the console with `why` as its first line; returns when the game is to go on.
void debug_console(const std::string& why);
// At the top of every frame: a stop request or a pending next-frame opens the console.
void debugger_frame();
