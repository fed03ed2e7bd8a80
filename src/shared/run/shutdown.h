// The program's end. The platform's parts register their own shutdown steps here (the
// window leaves full screen, the mixer, the mouse and keyboard), so that an error report
// ends the program without reaching back into video or input by name. Every end goes
// through zor_exit, which tests replace (exit_hook) to observe it.
#pragma once

// Adds `step` to the steps run at the end; `run_on_error` also runs it when the program
// ends on an error. A step already registered is not added twice. Steps run newest first.
void platform_at_exit(void (*step)(), bool run_on_error);

// The display of an error report (the video layer shows it in the window); null = none.
void platform_set_error_display(void (*show)(const char* report));

// Runs the registered steps: all of them, or only those marked for errors. A call made
// while the steps run (a step that fails) returns at once.
void platform_shutdown(bool error);

// The orderly end: every registered step, then zor_exit(status).
[[noreturn]] void platform_exit(int status);

// The end after an error whose report was printed: the report shown by the error display,
// the steps marked for errors, then zor_exit(1), so that a failure is never taken for
// success. An error raised while the report or the steps run ends at once.
[[noreturn]] void platform_error(const char* report);

// The one way the program ends: flushes the console and exits with `status`. Tests
// install `exit_hook` to observe the end instead of losing the process.
[[noreturn]] void zor_exit(int status);
extern void (*exit_hook)(int status);
