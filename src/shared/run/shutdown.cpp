// The shutdown registry and the program's one exit.
#include "shutdown.h"

#include <cstdio>
#include <cstdlib>

void (*exit_hook)(int status) = nullptr;

namespace {

struct Step {
    void (*run)();
    bool on_error;
};
constexpr int max_steps = 16;
Step steps[max_steps];
int step_count = 0;
void (*error_display)(const char* report) = nullptr;
bool ending = false;  // the steps (or an error's report) are running

// Marks the steps as running; cleared however they end (a test's exit_hook may throw
// through them and go on with the next case).
struct Ending {
    Ending() { ending = true; }
    ~Ending() { ending = false; }
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;
};

}  // namespace

void platform_at_exit(void (*step)(), bool run_on_error) {
    for (int i = 0; i < step_count; i++)
        if (steps[i].run == step) {
            steps[i].on_error = run_on_error;
            return;
        }
    if (step_count < max_steps) steps[step_count++] = {step, run_on_error};
}

void platform_set_error_display(void (*show)(const char* report)) { error_display = show; }

void platform_shutdown(bool error) {
    if (ending) return;
    Ending running;
    for (int i = step_count - 1; i >= 0; i--)
        if (!error || steps[i].on_error) steps[i].run();
}

void platform_exit(int status) {
    platform_shutdown(false);
    zor_exit(status);
}

void platform_error(const char* report) {
    if (ending) zor_exit(1);  // an error inside the shutdown: no second report
    {
        Ending showing;
        if (error_display) error_display(report);
    }
    platform_shutdown(true);
    zor_exit(1);
}

void zor_exit(int status) {
    std::fflush(stdout);
    if (exit_hook) exit_hook(status);
    std::exit(status);
}
