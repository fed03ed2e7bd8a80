// Several games in one process, one after another, each as if it were the only one: the
// reset of the run-time's state, and a bounded headless run of a game held in memory. The
// whole-image fuzz target and its tests use them; the program itself runs one game.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts every piece of run-time state back as the program has it before a game is loaded:
// frees the screens, loaded files and fonts, empties every table and sets every global to
// its first value. The media library stays started.
void reset_runtime();

// Jumps (`ljmp`, `ljpf`, `lcse`, `lcsr`, `lpri`, which jumps past its data, and `lcal`,
// `lclo`, which jump to the new process's code) the interpreter may still take before
// `on_budget_spent` is called; a loop needs one of them, so this bounds the work of a game that
// never reaches a frame. When the hook is null or returns, the budget starts again.
extern int64_t jump_budget;
extern void (*on_budget_spent)();
void budget_spent();  // called by the interpreter when jump_budget runs out

struct RerunLimits {
    int frames = 10;         // frames run at most
    int64_t jumps = 100000;  // jumps allowed over the whole run
};

struct RerunResult {
    bool accepted = false;  // false: the header was refused, nothing ran
    bool ended = false;     // ended by an error report or the exit built-in
    bool out_of_budget = false;
    int status = 0;  // the status it ended with
    int frames = 0;  // frames completed
};

// Resets the run-time, loads the game whose words start at `image` (the game file without
// its unread leading bytes) and runs it headless on a fixed clock, without plug-ins, within
// `limits`. Errors and the exit built-in end the run instead of the process.
RerunResult rerun_image(const uint8_t* image, size_t size, const RerunLimits& limits);
